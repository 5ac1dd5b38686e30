// The token record that the syntax tokenizer makes and the sentence splitter marks, with its flag bits.
#pragma once

namespace text {

struct SyntaxToken {
    enum Flag : int {
        Word = 0x0001,
        Punctuation = 0x0002,
        SentenceBegin = 0x0004,
        SentenceEnd = 0x0008,
        AbbreviationSign = 0x0010,
        Whitespace = 0x0020,
        LineBreak = 0x0040,
        LeftBracket = 0x0080,
        RightBracket = 0x0100,
        Quote = 0x0200,
        Glued = 0x0400,
        StartsSentence = 0x0800,
        EndsSentence = 0x1000,
        Separator = 0x2000,
        Number = 0x4000,
    };

    int offset = 0;  // first character position in the text
    int length = 0;  // number of characters
    int flags = 0;

    bool Has(int flag) const { return (flags & flag) != 0; }
    void Set(int flag) { flags |= flag; }
    void Clear(int flag) { flags &= ~flag; }

    friend bool operator==(const SyntaxToken&, const SyntaxToken&) = default;
};

}  // namespace text
