#include "search/TextIndexBuilder.h"

#include "state/AppState.h"
#include "store/TextIndex.h"

#include <QProgressDialog>

#include <algorithm>

TextIndexBuilder::TextIndexBuilder(AppState& state, QWidget* progressParent)
    : state_(state), progressParent_(progressParent) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

TextIndexBuilder::~TextIndexBuilder() {
    delete progress_;
}

void TextIndexBuilder::Start() {
    if (Running() || !state_.CalendarDatabase.IsOpen() ||
        !CalendarKeepsTextIndex(state_.CalendarDatabase))
        return;
    // A file that could not be indexed (read only, say) is not tried again
    // at every search of this run.
    if (state_.CalendarDatabase.Path() == failedPath_)
        return;
    path_ = state_.CalendarDatabase.Path();
    if (!progress_) {
        progress_ = new QProgressDialog(progressParent_);
        progress_->setObjectName(QStringLiteral("IndexProgress"));
        progress_->setWindowTitle(QStringLiteral("Plannora 2000 Search"));
        progress_->setLabelText(QStringLiteral("Preparing the day texts for quick searches..."));
        progress_->setCancelButton(nullptr);
        progress_->setWindowModality(Qt::NonModal);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setMinimumDuration(0);
        // In the background: the window the user works in keeps the keyboard.
        progress_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    progress_->setRange(0, 0);
    progress_->setValue(0);
    progress_->show();
    timer_.start();
}

void TextIndexBuilder::Step() {
    CalendarDatabase& calendar = state_.CalendarDatabase;
    // Another calendar opened meanwhile: its own first search starts its
    // own build.
    if (!calendar.IsOpen() || calendar.Path() != path_) {
        Stop();
        return;
    }
    const TextIndexProgress progress = BuildTextIndex(calendar, stepRows_);
    if (!progress.status.ok() || progress.finished) {
        // A file that cannot be written (read only, held long by another
        // program) is searched by the scan, as before; a busy one is tried
        // again at the next search.
        if (!progress.status.ok() && progress.status.code != EngineError::RowBusy)
            failedPath_ = path_;
        Stop();
        return;
    }
    // Progress in thousands, so that a large count fits the bar's range.
    const int total = static_cast<int>(std::max<std::int64_t>(progress.total / 1000, 1));
    progress_->setRange(0, total);
    progress_->setValue(static_cast<int>(std::min<std::int64_t>(progress.done / 1000, total)));
}

void TextIndexBuilder::Stop() {
    timer_.stop();
    if (progress_)
        progress_->hide();
    emit Ended();
}
