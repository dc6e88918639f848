#pragma once

#include <QDialog>

// A dialog that previews the keyboard: the Enter key moves the focus on as
// the Tab key does, so a form is filled in box by box. A push button that
// has the focus is still pressed by Enter (it is the only way to reach OK
// without the mouse or the space bar).
class KeyPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyPreviewDialog(QWidget* parent = nullptr);

protected:
    // Call once the controls are built: every control then passes its keys
    // through the dialog first.
    void PreviewKeys();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
