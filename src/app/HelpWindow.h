#pragma once

#include <QWidget>

class QTextBrowser;

// The help window: the program's own help pages (in the resources), shown
// at a topic.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the window at `topic` ("Getting Started"); an empty topic shows
    // the contents.
    void ShowTopic(const QString& topic);

    QTextBrowser* Browser = nullptr;

private:
    bool placed_ = false;
};
