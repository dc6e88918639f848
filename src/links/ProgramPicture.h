#pragma once

#include <QWidget>

// The program's picture: a calendar page with the year 2000 in its header and
// one day ringed. Painted rather than stored so it stays sharp at whatever size
// the twips turn into on a given screen.
class ProgramPicture : public QWidget {
    Q_OBJECT
public:
    explicit ProgramPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
