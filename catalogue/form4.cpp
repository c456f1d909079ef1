#include "form4.h"

TForm4::TForm4(TForm1 *mainForm, QWidget *parent) : QDialog(parent), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Melvora 1.12"));
}
