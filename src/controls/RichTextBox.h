#pragma once

#include <QTextEdit>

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
// setText() sets plain text (it hides QTextEdit::setText, which would guess
// at HTML).
class RichTextBox : public QTextEdit {
    Q_OBJECT

public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QString TextRTF() const;
    void setTextRTF(const QString& rtf);
    QString SelRTF() const;
    void setSelRTF(const QString& rtf);

    QString Text() const;
    void setText(const QString& text);
    QString SelText() const;
    void setSelText(const QString& text);

    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);

    qint32 SelColor() const;
    void setSelColor(qint32 color);
    bool SelBold() const;
    void setSelBold(bool on);
    bool SelItalic() const;
    void setSelItalic(bool on);
    bool SelUnderline() const;
    void setSelUnderline(bool on);
    bool SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    QString SelFontName() const;
    void setSelFontName(const QString& name);
    qreal SelFontSize() const;
    void setSelFontSize(qreal points);
    int SelAlignment() const;
    void setSelAlignment(int alignment);
    // How far the selected characters (or the next typed ones) are raised
    // above the baseline, in twips; 0 is the normal baseline. The offset is
    // kept relative to the font size, so set the size first.
    int SelCharOffset() const;
    void setSelCharOffset(int twips);

    int RightMargin() const;
    void setRightMargin(int twips);

    // MIME types this box reads RTF from; it writes "text/rtf" and
    // "text/richtext" (the names LibreOffice offers and looks for).
    static const QStringList& rtfMimeTypes();
    // The format of `source` that holds RTF (a name of rtfMimeTypes, in any
    // letter case and with any parameters); empty when there is none.
    static QString rtfFormatOf(const QMimeData* source);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int lastPosition() const;
    // The format the Sel* getters report: the first selected character's,
    // or the insertion format when nothing is selected.
    QTextCharFormat selectionFormat() const;
    // True when every selected character passes `test` (the insertion
    // format when nothing is selected).
    template <typename Test> bool wholeSelection(Test test) const;
    void mergeFormat(const QTextCharFormat& format);
    void applyRightMargin();

    int rightMargin_ = 0;
};
