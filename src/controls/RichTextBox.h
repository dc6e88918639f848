#pragma once

#include <QStringList>
#include <QTextEdit>

#include <functional>

// A rich-text edit box with the members of a rich-edit control, built on the
// richtext codec: RTF in and out for the whole text and for the selection,
// character positions for the selection, and selection formats that, with
// nothing selected, set the format of what is typed next.
//
// Positions count characters as the document does (a paragraph break is one
// character). Colours are desktop colour numbers (red + 256 x green + 65536 x
// blue). Alignment numbers are 0 left, 1 right, 2 centre. RightMargin is in
// twips and is the width at which lines wrap, measured from the text's left
// edge; 0 wraps at the box's width.
//
// SetText() sets plain text; QTextEdit::setText, which would guess at HTML,
// is hidden.
//
// The text keeps what the codec keeps (pictures, tables, links, other
// programs' RTF); a text loaded with SetTextRTF and not changed since gives
// back exactly the RTF it was loaded from. Ctrl+click on a link opens it
// through the desktop. When the loaded text holds something the codec cannot
// keep (Unkept()), the change guard is asked before the user's first change
// (typing, pasting, cutting); the change is refused when it says no.
class RichTextBox : public QTextEdit {
    Q_OBJECT

public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QString TextRTF() const;
    void SetTextRTF(const QString& rtf);
    // What the text last loaded holds that a change would lose, in words
    // for the user; empty almost always, and once a change was allowed.
    const QStringList& Unkept() const { return unkept_; }
    using ChangeGuard = std::function<bool(const QStringList& unkept)>;
    void SetChangeGuard(ChangeGuard guard) { guard_ = std::move(guard); }
    // True when the text may be changed now: nothing would be lost, or the
    // guard allowed it. A refusal holds for the rest of the current event.
    bool MayChange();
    QString SelRTF() const;
    void SetSelRTF(const QString& rtf);

    QString Text() const;
    void SetText(const QString& text);
    void setText(const QString& text) = delete;
    QString SelText() const;
    void SetSelText(const QString& text);

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);

    qint32 SelColor() const;
    void SetSelColor(qint32 color);
    bool SelBold() const;
    void SetSelBold(bool on);
    bool SelItalic() const;
    void SetSelItalic(bool on);
    bool SelUnderline() const;
    void SetSelUnderline(bool on);
    bool SelStrikeThru() const;
    void SetSelStrikeThru(bool on);
    QString SelFontName() const;
    void SetSelFontName(const QString& name);
    qreal SelFontSize() const;
    void SetSelFontSize(qreal points);
    int SelAlignment() const;
    void SetSelAlignment(int alignment);
    // How far the selected characters (or the next typed ones) are raised
    // above the baseline, in twips; 0 is the normal baseline. The offset is
    // kept relative to the font size, so set the size first.
    int SelCharOffset() const;
    void SetSelCharOffset(int twips);

    int RightMargin() const;
    void SetRightMargin(int twips);

    // MIME types this box reads RTF from; it writes "text/rtf" and
    // "text/richtext" (the names LibreOffice offers and looks for).
    static const QStringList& RtfMimeTypes();
    // The format of `source` that holds RTF (a name of RtfMimeTypes, in any
    // letter case and with any parameters); empty when there is none.
    static QString RtfFormatOf(const QMimeData* source);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int LastPosition() const;
    // The format the Sel* getters report: the first selected character's,
    // or the insertion format when nothing is selected.
    QTextCharFormat SelectionFormat() const;
    // True when every selected character passes `test` (the insertion
    // format when nothing is selected).
    template <typename Test> bool WholeSelection(Test test) const;
    void MergeFormat(const QTextCharFormat& format);
    void ApplyRightMargin();

    int rightMargin_ = 0;
    QString loadedRtf_; // the RTF shown, while unchanged_
    bool unchanged_ = false;
    bool loading_ = false;
    QStringList unkept_;
    ChangeGuard guard_;
    bool refused_ = false;
};
