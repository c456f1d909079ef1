#pragma once

#include <QWidget>

// The chord diagram control: a list of chord names and the chosen fingering drawn as a fretboard.
class TAgreementsIta2 : public QWidget {
    Q_OBJECT
public:
    explicit TAgreementsIta2(QWidget *parent = nullptr);
};
