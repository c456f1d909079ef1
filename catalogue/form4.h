#pragma once

#include <QDialog>

class TForm1;

// The song catalogue window, shown modally from the main window.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(TForm1 *mainForm, QWidget *parent = nullptr);

private:
    TForm1 *m_mainForm;
};
