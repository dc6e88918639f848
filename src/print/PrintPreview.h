#pragma once

#include <QLine>
#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <vector>

struct AppState;
class Dialogs;
class Ports;
class PrintSetup;
class QAction;

// What the preview's paper shows, in the paper's own twips: the title, the
// ruled grid of the chosen period and its headings.
struct PreviewDrawing {
    QSize size; // the paper, PW x PH scaled
    double scale = 1;
    std::vector<QLine> lines;
    struct Text {
        QString text;
        QPoint topLeft;
        double points = 10;
        bool otherMonth = false; // a day of the months around: grey
    };
    std::vector<Text> texts;
};

// The paper picture: draws a PreviewDrawing.
class PreviewPaper : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPaper(QWidget* parent = nullptr);
    void SetDrawing(const PreviewDrawing* drawing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PreviewDrawing* drawing_ = nullptr;
};

// Print Preview: a scaled outline of the page the current print settings
// make (paper with a shadow, title, grid and headings, without the day
// texts and the footer), with the menus "&Print", "&Setup" and "&Close".
class PrintPreview : public QMainWindow {
    Q_OBJECT
public:
    PrintPreview(AppState& state, Dialogs& dialogs, Ports& ports, PrintSetup& setup,
                 QWidget* parent = nullptr);

    // Shows the window maximised; it draws each time it is shown.
    void ShowPreview();
    // Measures and draws the outline for the current settings.
    void Draw();
    const PreviewDrawing& Drawing() const { return drawing_; }

    // Menu commands.
    void PrintClick();
    void SetupClick();
    void CloseClick();

    QAction* mnuPrint = nullptr;
    QAction* mnuSetup = nullptr;
    QAction* mnuClose = nullptr;
    PreviewPaper* Picture1 = nullptr; // the paper
    QWidget* Picture2 = nullptr;      // its shadow

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Closed by the window manager: as "&Close".
    void closeEvent(QCloseEvent* event) override;
    // Escape: as "&Close".
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlacePictures();
    // The height of a text in `points` bold Times New Roman, in twips of
    // the screen.
    double TextHeight(double points) const;
    double TextWidth(const QString& text, double points) const;
    void AddCentred(const QString& text, double points, double centreX, double centreY);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    PrintSetup& setup_;
    PreviewDrawing drawing_;
    QWidget* area_ = nullptr;
};
