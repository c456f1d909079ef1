#include "agreementsita2.h"

TAgreementsIta2::TAgreementsIta2(QWidget *parent) : QWidget(parent)
{
    resize(154, 185);
}
