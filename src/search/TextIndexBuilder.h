#pragma once

#include "store/TextIndex.h"

#include <QObject>
#include <QString>
#include <QTimer>

struct AppState;
class QProgressDialog;
class QWidget;

// Builds the index of the open calendar's day texts in the background: a
// step of a few thousand texts at a time from the event loop, so the
// program stays usable, with a progress bar while it runs. A file without
// the index (an older file, a new one from the template) is indexed once,
// the first time a search needs it; searches meanwhile go through the texts
// as before. A build whose calendar was closed stops; the next search
// carries on where it stopped.
class TextIndexBuilder : public QObject {
    Q_OBJECT
public:
    TextIndexBuilder(AppState& state, QWidget* progressParent);
    ~TextIndexBuilder() override;

    // Starts unless a build is running already.
    void Start();
    bool Running() const { return timer_.isActive(); }
    // The texts each step indexes (the tests take small steps).
    void SetStepRows(int rows) { stepRows_ = rows; }
    QProgressDialog* Progress() const { return progress_; }

signals:
    // The index is complete (or the build stopped).
    void Ended();

private:
    void Step();
    void Stop();

    AppState& state_;
    QWidget* progressParent_;
    QTimer timer_;
    QString path_;
    QString failedPath_;
    QProgressDialog* progress_ = nullptr;
    int stepRows_ = kTextIndexStepRows;
};
