// The sheet a spreadsheet makes of a web page, read from the page's elements as
// XmlReader (Mode::Html) hands them: each table starts at column A below what came
// before it, never with its columns lined up with another table's; text outside tables
// takes a row of its own in column A, a block of text (a paragraph, a heading, a line
// ended by <br>) a row each. In a table, a cell spanning columns or rows (colspan,
// rowspan) takes those cells, the first holding its text; a <br> in a cell puts the text
// after it one row down in the same column (one styled "mso-data-placement:same-cell"
// is a line break in the cell), and a table inside a cell takes as many
// rows and columns as it needs there, the cell's whole column and row widened for it.
// Whitespace is collapsed as a browser shows it and trimmed at each cell's ends; a
// no-break space (&nbsp;) is a space of its own, kept as it stands. A table's first
// footer (<tfoot>) comes below its other rows, wherever the page has it. An
// </html> or </body> is no end of the page (up to 1,000 of them, as a browser reads
// on); what follows one past those is not read.
//
// The program hands the suite this reading as a text (Csv) and compares the sheet the
// suite writes of it with the same text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XmlReader.h"

namespace dv {

class PageTables : public XmlHandler {
public:
    // The sheet's limits: a page placed past them is refused (Refusal).
    static constexpr int64_t MaxRows = 1'048'576;
    static constexpr int64_t MaxColumns = 16'384;

    PageTables();
    ~PageTables() override;
    void Start(int depth, std::string_view name, std::string_view uri,
               const XmlAttributes& attributes) override;
    void End(int depth) override;
    void Text(std::string_view text) override;

    // After the page was read whole: its sheet as UTF-8 CSV, one record a row (CR LF),
    // fields separated by ",", enclosed in double quotes where they hold one, a comma
    // or a line break.
    std::string Csv();
    // The cells of the sheet that hold text; known after Csv.
    int64_t Cells() const { return cells_; }

    struct Cell {
        int64_t Row;
        int64_t Column;
        std::string Text;
    };
    // Cells placed in a rectangle of Height rows by Width columns.
    struct Block {
        int64_t Height = 0, Width = 0;
        std::vector<Cell> Cells;
    };
    struct Flow;
    struct Table;

private:
    Flow& CurrentFlow();
    void EndCell();
    void EndTable();
    bool Fits(const Block& block);

    std::vector<std::string> names_; // of the open elements, by depth
    int skipDepth_ = 0;              // in an element whose text is not shown (head, script)
    bool ended_ = false;             // the page's root element ended
    std::vector<Table> tables_;      // the tables open, outermost first
    std::vector<Flow> flows_;        // the page's own flow, then each open cell's
    int64_t cells_ = 0;
};

// What a page says of the frames it is made of, read beside its tables. A frameset page
// (a workbook of several sheets saved as a web page) shows no text of its own but the
// pages its frames name: its sheets, and a tab strip whose links show each sheet in the
// frame they target. A spreadsheet lists the sheets in the frameset's head too, in a
// conditional comment (<x:ExcelWorksheet>, each with its <x:Name> and <x:WorksheetSource>).
class PageFrames : public XmlHandler {
public:
    // The most links and sheets noted, and the most bytes of a link's text or a name.
    static constexpr size_t MaxLinks = 1 << 16;
    static constexpr size_t MaxText = 1 << 10;

    void Start(int depth, std::string_view name, std::string_view uri,
               const XmlAttributes& attributes) override;
    void End(int depth) override;
    void Text(std::string_view text) override;
    void Comment(std::string_view text) override;

    bool Frameset = false; // the page holds a <frameset>
    std::string Base;      // the href of its first <base>, empty when none
    struct Frame {
        std::string Source, Name;
    };
    std::vector<Frame> Frames; // each <frame>, in order
    struct Link {
        std::string Href, Target, Text; // the text with its blanks collapsed and trimmed
    };
    std::vector<Link> Links; // each <a> that has an href and a target, in order
    struct Sheet {
        std::string Name, Href;
    };
    std::vector<Sheet> Sheets; // the sheets the head lists, in order
    bool Cut = false;          // more links or sheets than MaxLinks, or a text past MaxText

private:
    int linkDepth_ = 0; // of the <a> whose text is read
};

// Reads a page in UTF-8, given block by block (the page's copy, which names UTF-8 first),
// into Tables. The page is read inside a body of its own: a page of bare elements
// (a table, then another) is read whole, where the parser would end at its first.
// The blocks are gathered and the parser is given the page at once when it ends: the
// parser reads a tag as soon as it finds a ">" past it, and a quoted value it then finds
// open runs to the end of what it was given, so a page given in parts would read
// otherwise wherever a part ends after such a tag (<a x" b=">T: nothing whole, "T" when
// the part ends after the ">"). The page's bytes are held until then, beside its reading.
class PageTablesReader {
public:
    PageTablesReader();
    ~PageTablesReader();
    void Feed(const char* p, size_t n);
    // The page ended: reads it; true when it read whole (else Reason).
    bool Finish();
    std::string Reason() const;
    PageTables Tables;
    PageFrames Frames;

private:
    struct Both;
    std::unique_ptr<Both> both_;
    std::unique_ptr<XmlReader> reader_;
    std::string page_; // the bytes given, until the page ends
};

} // namespace dv
