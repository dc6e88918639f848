/*
 * Answers each dialog request from a queue of expectations, filled in test order by the Expect
 * methods. Each dialog method stores what it was given in a Last field. It then passes kind,
 * caption and text to Take, which logs the request, pops the front expectation, checks it with
 * gtest and returns it when kind and caption match. The method turns that into its answer, or into
 * a cancel result when nothing matched. Expectations still queued fail the test in Verify, which
 * the destructor also calls.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// Names used in failure messages and in Log; "?" comes only from a value outside the enum.
const char* KindName(ScriptedDialogs::Kind kind) {
    switch (kind) {
    case ScriptedDialogs::Kind::Message:
        return "Message";
    case ScriptedDialogs::Kind::Input:
        return "Input";
    case ScriptedDialogs::Kind::OpenFile:
        return "OpenFile";
    case ScriptedDialogs::Kind::SaveFile:
        return "SaveFile";
    case ScriptedDialogs::Kind::Font:
        return "Font";
    case ScriptedDialogs::Kind::Color:
        return "Color";
    case ScriptedDialogs::Kind::Password:
        return "Password";
    case ScriptedDialogs::Kind::FileSearch:
        return "FileSearch";
    case ScriptedDialogs::Kind::ServerCalendar:
        return "ServerCalendar";
    }
    return "?";
}

} // namespace

ScriptedDialogs::~ScriptedDialogs() {
    Verify();
}

// Clears after reporting, so an explicit Verify followed by the destructor reports each leftover
// only once.
void ScriptedDialogs::Verify() {
    for (const Expectation& e : expected_)
        ADD_FAILURE() << "expected dialog never shown: " << KindName(e.kind) << " \""
                      << e.caption.toStdString() << "\"";
    expected_.clear();
}

// A deque's push_back keeps references to its elements valid, so callers may adjust the returned
// Expectation (style, whileShown) until Take removes it.
ScriptedDialogs::Expectation& ScriptedDialogs::Push(Expectation e) {
    expected_.push_back(std::move(e));
    return expected_.back();
}

ScriptedDialogs::Expectation&
ScriptedDialogs::ExpectMessage(const QString& caption, const QString& text, int style, int answer) {
    Expectation e;
    e.kind = Kind::Message;
    e.caption = caption;
    e.text = text;
    e.style = style;
    e.answer = answer;
    return Push(std::move(e));
}

ScriptedDialogs::Expectation&
ScriptedDialogs::ExpectMessageContaining(const QString& caption, const QString& part, int answer) {
    // Style stays unset here, so Take does not check it for this message.
    Expectation e;
    e.kind = Kind::Message;
    e.caption = caption;
    e.text = part;
    e.textContains = true;
    e.answer = answer;
    return Push(std::move(e));
}

ScriptedDialogs::Expectation&
ScriptedDialogs::ExpectInput(const QString& caption, const QString& prompt, const QString& answer) {
    Expectation e;
    e.kind = Kind::Input;
    e.caption = caption;
    // The prompt is compared exactly, as the text.
    e.text = prompt;
    e.textAnswer = answer;
    return Push(std::move(e));
}

ScriptedDialogs::Expectation& ScriptedDialogs::ExpectOpenFile(const QString& title,
                                                              std::optional<QString> path) {
    // No text is set, so the proposed file name is only logged; a nullopt path answers Cancel.
    Expectation e;
    e.kind = Kind::OpenFile;
    e.caption = title;
    e.textAnswer = std::move(path);
    return Push(std::move(e));
}

ScriptedDialogs::Expectation& ScriptedDialogs::ExpectSaveFile(const QString& title,
                                                              std::optional<QString> path) {
    Expectation e;
    e.kind = Kind::SaveFile;
    e.caption = title;
    e.textAnswer = std::move(path);
    return Push(std::move(e));
}

ScriptedDialogs::Expectation& ScriptedDialogs::ExpectFont(std::optional<CalendarFont> choice) {
    Expectation e;
    // Caption stays empty; Take does not compare captions for Font and Color.
    e.kind = Kind::Font;
    e.fontAnswer = std::move(choice);
    return Push(std::move(e));
}

ScriptedDialogs::Expectation& ScriptedDialogs::ExpectColor(std::optional<qint32> color) {
    Expectation e;
    e.kind = Kind::Color;
    e.colorAnswer = color;
    return Push(std::move(e));
}

ScriptedDialogs::Expectation& ScriptedDialogs::ExpectPassword(const QString& caption,
                                                              const QString& typed) {
    Expectation e;
    // Text stays unset, so the label shown is logged but not checked.
    e.kind = Kind::Password;
    e.caption = caption;
    e.textAnswer = typed;
    return Push(std::move(e));
}

ScriptedDialogs::Expectation& ScriptedDialogs::ExpectFileSearch(const QString& caption,
                                                                const QString& path) {
    Expectation e;
    e.kind = Kind::FileSearch;
    e.caption = caption;
    e.textAnswer = path;
    return Push(std::move(e));
}

ScriptedDialogs::Expectation&
ScriptedDialogs::ExpectServerCalendar(const QString& caption,
                                      std::optional<ServerCalendarChoice> choice) {
    Expectation e;
    e.kind = Kind::ServerCalendar;
    e.caption = caption;
    e.serverAnswer = std::move(choice);
    return Push(std::move(e));
}

std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::Take(Kind kind, const QString& caption,
                                                                  const QString& text,
                                                                  std::optional<int> style) {
    // Logged first, so Log also lists unexpected and mismatched dialogs.
    log_ << QStringLiteral("%1: %2 | %3").arg(QLatin1String(KindName(kind)), caption, text);
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << KindName(kind) << " \"" << caption.toStdString()
                      << "\": " << text.toStdString();
        return std::nullopt;
    }
    // The front is popped even on a mismatch, so a wrong dialog uses up that expectation.
    Expectation e = expected_.front();
    expected_.pop_front();
    // Only kind and caption decide ok; a wrong text or style fails the test, but the scripted
    // answer is still given.
    bool ok = e.kind == kind;
    EXPECT_EQ(KindName(e.kind), std::string(KindName(kind)))
        << "dialog \"" << caption.toStdString() << "\": " << text.toStdString();
    // Font and Color requests carry no caption, so none is compared.
    if (kind != Kind::Font && kind != Kind::Color) {
        EXPECT_EQ(caption.toStdString(), e.caption.toStdString()) << "text: " << text.toStdString();
        ok = ok && caption == e.caption;
    }
    if (e.text) {
        if (e.textContains) {
            EXPECT_TRUE(text.contains(*e.text))
                << "\"" << text.toStdString() << "\" lacks \"" << e.text->toStdString() << "\"";
        } else {
            EXPECT_EQ(text.toStdString(), e.text->toStdString());
        }
    }
    // Checked only when both sides have a style; only Message passes one.
    if (e.style && style) {
        EXPECT_EQ(*style, *e.style) << "style of \"" << caption.toStdString() << "\"";
    }
    if (!ok)
        return std::nullopt;
    // Runs only on a match, before the program gets the answer, so it sees the program with the
    // dialog still open.
    if (e.whileShown)
        e.whileShown();
    return e;
}

int ScriptedDialogs::Message(const QString& caption, const QString& text, int style) {
    const auto e = Take(Kind::Message, caption, text, style);
    // An unexpected or mismatched message answers DialogAnswer::Cancel.
    return e ? e->answer : DialogAnswer::Cancel;
}

QString ScriptedDialogs::Input(const QString& caption, const QString& prompt,
                               const QString& proposed) {
    // Stored before Take, so the value is kept even when the dialog does not match.
    LastInputProposed = proposed;
    const auto e = Take(Kind::Input, caption, prompt, std::nullopt);
    // No match, or no scripted text, gives an empty string.
    return e && e->textAnswer ? *e->textAnswer : QString();
}

std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
    LastFileRequest = request;
    const auto e = Take(Kind::OpenFile, request.Title, request.FileName, std::nullopt);
    // nullopt, from a mismatch or a scripted Cancel, reads as a cancelled file dialog.
    return e ? e->textAnswer : std::nullopt;
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
    LastFileRequest = request;
    const auto e = Take(Kind::SaveFile, request.Title, request.FileName, std::nullopt);
    return e ? e->textAnswer : std::nullopt;
}

std::optional<CalendarFont> ScriptedDialogs::Font(const CalendarFont& start, bool withColor) {
    LastFontWithColor = withColor;
    LastFontStart = start;
    // The start font's name is passed only for the log, since ExpectFont sets no text.
    const auto e = Take(Kind::Font, {}, start.Name, std::nullopt);
    return e ? e->fontAnswer : std::nullopt;
}

std::optional<qint32> ScriptedDialogs::Color(qint32 start) {
    // The start colour goes in as a decimal number, for the log only.
    const auto e = Take(Kind::Color, {}, QString::number(start), std::nullopt);
    return e ? e->colorAnswer : std::nullopt;
}

QString ScriptedDialogs::Password(const QString& caption, const QString& label) {
    // As the Password dialog: no label, the usual prompt.
    LastPasswordLabel = label.isEmpty() ? QStringLiteral("Please enter your password.") : label;
    const auto e = Take(Kind::Password, caption, LastPasswordLabel, std::nullopt);
    return e && e->textAnswer ? *e->textAnswer : QString();
}

QString ScriptedDialogs::FileSearch(const QString& caption, const QString& message,
                                    const QString& path) {
    LastFileSearchPath = path;
    const auto e = Take(Kind::FileSearch, caption, message, std::nullopt);
    // With no answer this returns the given path unchanged, not an empty string as Input and
    // Password do.
    return e && e->textAnswer ? *e->textAnswer : path;
}

std::optional<ServerCalendarChoice>
ScriptedDialogs::ServerCalendar(const QString& caption, const ServerCalendarChoice& start,
                                bool withFile) {
    LastServerStart = start;
    // The text is either "with file" or empty, for the log; ExpectServerCalendar sets no text to
    // compare.
    const auto e = Take(Kind::ServerCalendar, caption,
                        withFile ? QStringLiteral("with file") : QString(), std::nullopt);
    return e ? e->serverAnswer : std::nullopt;
}
