#include "office/text/PageTables.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>

#include "platform/Ascii.h"

namespace dv {

struct PageTables::Flow {
    int Depth = 0; // of the cell's element; 0 for the page
    int64_t RowSpan = 1, ColSpan = 1;
    Block Placed;     // stacked downward
    std::string Line; // the text of the line being read, collapsed
    bool Space = false;
};

struct PageTables::Table {
    int Depth = 0;
    // A cell read: a single line of text (Text), or what its flow placed (Cells).
    struct Entry {
        int64_t RowSpan, ColSpan, Height, Width;
        std::string Text;
        std::vector<Cell> Cells;
        int64_t Row = 0, Column = 0; // its place in the table's grid
    };
    std::deque<Entry> Entries;     // in the order read
    std::vector<size_t> RowStarts; // the first entry of each row
    // The row group (<thead>, <tbody>, <tfoot>, or rows outside one) of each row, by
    // number, and whether the row is in the table's first <tfoot>.
    std::vector<int64_t> RowGroups;
    std::vector<char> FootRows;
    int64_t Group = 0;
    int GroupDepth = 0; // of the row group open
    int FootDepth = 0;  // of the first <tfoot> while it is open
    bool FootMet = false;
    void StartRow() {
        RowStarts.push_back(Entries.size());
        RowGroups.push_back(Group);
        FootRows.push_back(FootDepth != 0);
    }
};

namespace {

// Elements whose text a browser does not show.
bool Hidden(std::string_view name) {
    static constexpr std::array<std::string_view, 7> names{"head",     "script", "style",   "title",
                                                           "template", "select", "textarea"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that begin and end a block of text.
bool BlockLevel(std::string_view name) {
    static constexpr std::array<std::string_view, 31> names{
        "p",      "div",    "h1",      "h2",   "h3",       "h4",         "h5",      "h6",
        "ul",     "ol",     "li",      "dl",   "dt",       "dd",         "pre",     "blockquote",
        "hr",     "center", "address", "form", "fieldset", "section",    "article", "header",
        "footer", "nav",    "aside",   "main", "figure",   "figcaption", "caption"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// True for the style of a line break that stays in its cell
// ("mso-data-placement:same-cell", as a spreadsheet writes it in a page it saves).
bool SameCell(std::string_view style) {
    std::string plain;
    for (char c : style)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') plain += AsciiLower(c);
    return plain.find("mso-data-placement:same-cell") != std::string::npos;
}

// A span attribute's count: its leading digits, 1 when there are none or they say 0,
// at most `most`.
int64_t SpanOf(std::string_view value, int64_t most) {
    size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    int64_t n = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
        n = std::min(n * 10 + (value[at] - '0'), most);
    return n < 1 ? 1 : n;
}

void Stack(PageTables::Block& into, PageTables::Block&& block) {
    for (PageTables::Cell& cell : block.Cells) cell.Row += into.Height;
    if (into.Cells.empty()) {
        into.Cells = std::move(block.Cells);
    } else {
        into.Cells.reserve(into.Cells.size() + block.Cells.size());
        std::move(block.Cells.begin(), block.Cells.end(), std::back_inserter(into.Cells));
    }
    into.Height += block.Height;
    into.Width = std::max(into.Width, block.Width);
}

// Ends the flow's line: a row of its text, when it holds some or `always`.
void EndLine(PageTables::Flow& flow, bool always) {
    if (!flow.Line.empty()) {
        flow.Placed.Cells.push_back({flow.Placed.Height, 0, std::move(flow.Line)});
    } else if (!always) {
        return;
    }
    flow.Line.clear();
    flow.Space = false;
    flow.Placed.Height += 1;
    flow.Placed.Width = std::max<int64_t>(flow.Placed.Width, 1);
}

} // namespace

PageTables::PageTables() : flows_(1) {}
PageTables::~PageTables() = default;

PageTables::Flow& PageTables::CurrentFlow() {
    return flows_.back();
}

bool PageTables::Fits(const Block& block) {
    if (block.Height <= MaxRows && block.Width <= MaxColumns) return true;
    if (Refusal.empty())
        Refusal = "表がシートに収まりません（" + std::to_string(MaxRows) + "行、" +
                  std::to_string(MaxColumns) + "列まで）";
    return false;
}

void PageTables::Start(int depth, std::string_view name, std::string_view, const XmlAttributes& attributes) {
    names_.resize(static_cast<size_t>(depth - 1));
    names_.emplace_back(name);
    if (skipDepth_ != 0 || !Refusal.empty() || ended_) return;
    if (Hidden(name)) {
        skipDepth_ = depth;
        return;
    }
    const bool inFlow = tables_.empty() || flows_.back().Depth > tables_.back().Depth;
    if (name == "table") {
        EndLine(CurrentFlow(), false);
        tables_.emplace_back();
        tables_.back().Depth = depth;
    } else if (name == "tr" && !tables_.empty()) {
        if (inFlow) EndCell();
        tables_.back().StartRow();
    } else if ((name == "thead" || name == "tbody" || name == "tfoot") && !tables_.empty() && !inFlow) {
        Table& table = tables_.back();
        ++table.Group;
        table.GroupDepth = depth;
        // The table's first footer is shown below its other rows, wherever it stands.
        if (name == "tfoot" && !table.FootMet) {
            table.FootDepth = depth;
            table.FootMet = true;
        }
    } else if ((name == "td" || name == "th") && !tables_.empty()) {
        if (inFlow) EndCell();
        Flow cell;
        cell.Depth = depth;
        cell.ColSpan = SpanOf(attributes.Value("colspan"), 1000);
        // rowspan="0" reaches to the table's end, as one past its rows would.
        const std::string_view rows = attributes.Value("rowspan");
        cell.RowSpan = rows.find_first_not_of(" \t0") == std::string_view::npos && !rows.empty()
                           ? MaxRows
                           : SpanOf(rows, 65534);
        flows_.push_back(std::move(cell));
    } else if (name == "br") {
        if (!inFlow) return;
        Flow& flow = CurrentFlow();
        if (SameCell(attributes.Value("style"))) {
            flow.Line += '\n';
            flow.Space = false;
            return;
        }
        EndLine(flow, true);
        Fits(flow.Placed);
    } else if (BlockLevel(name) || name == "td" || name == "th" || name == "tr") {
        if (inFlow) EndLine(CurrentFlow(), false);
    }
}

void PageTables::End(int depth) {
    if (depth < 1 || static_cast<size_t>(depth) > names_.size()) return;
    const std::string name = names_[static_cast<size_t>(depth - 1)];
    names_.resize(static_cast<size_t>(depth - 1));
    if (ended_) return;
    // What follows the end of the page's root (an </html> it did not open) reaches the
    // handler in part, as the parser's blocks fall: none of it is read, so that every
    // reading of the page agrees.
    ended_ = depth == 1;
    if (skipDepth_ != 0) {
        if (depth <= skipDepth_) skipDepth_ = 0;
        return;
    }
    if (!Refusal.empty()) return;
    // Whatever the element closes (a cell, a table, or one they are inside of).
    bool closed = false;
    while (true) {
        const bool cellOpen = flows_.size() > 1 && flows_.back().Depth >= depth;
        const bool tableOpen = !tables_.empty() && tables_.back().Depth >= depth;
        if (cellOpen && (!tableOpen || flows_.back().Depth > tables_.back().Depth)) {
            EndCell();
        } else if (tableOpen) {
            EndTable();
        } else {
            break;
        }
        closed = true;
        if (!Refusal.empty()) return;
    }
    if (!tables_.empty() && tables_.back().GroupDepth >= depth) {
        // Rows after a row group are a group of their own.
        Table& table = tables_.back();
        ++table.Group;
        table.GroupDepth = table.FootDepth = 0;
    }
    if (!closed && BlockLevel(name) && (tables_.empty() || flows_.back().Depth > tables_.back().Depth))
        EndLine(CurrentFlow(), false);
}

void PageTables::Text(std::string_view text) {
    if (skipDepth_ != 0 || !Refusal.empty() || ended_) return;
    if (!tables_.empty() && flows_.back().Depth < tables_.back().Depth) return; // between cells
    Flow& flow = CurrentFlow();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flow.Space = !flow.Line.empty() && flow.Line.back() != '\n';
            continue;
        }
        if (flow.Space) flow.Line += ' ';
        flow.Space = false;
        // A no-break space (U+00A0, C2 A0) is a space of its own: never collapsed with
        // the blanks beside it, nor trimmed.
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            flow.Line += ' ';
            ++i;
            continue;
        }
        flow.Line += c;
    }
}

void PageTables::EndCell() {
    Flow cell = std::move(flows_.back());
    flows_.pop_back();
    Table& table = tables_.back();
    if (table.RowStarts.empty()) table.StartRow();
    Table::Entry entry{cell.RowSpan, cell.ColSpan, 0, 0, {}, {}};
    if (cell.Placed.Height == 0) { // a line at most, kept as it is
        entry.Height = entry.Width = cell.Line.empty() ? 0 : 1;
        entry.Text = std::move(cell.Line);
    } else {
        EndLine(cell, false);
        entry.Height = cell.Placed.Height;
        entry.Width = cell.Placed.Width;
        entry.Cells = std::move(cell.Placed.Cells);
    }
    table.Entries.push_back(std::move(entry));
}

namespace {

// The rows of `table` in the order shown, the first footer's after the others, and for
// each the end of its row group there (a span ends with the rows of its group).
void RowOrder(const PageTables::Table& table, std::vector<size_t>& order, std::vector<int64_t>& groupEnds) {
    const size_t rows = table.RowStarts.size();
    order.reserve(rows);
    for (size_t k = 0; k < rows; ++k)
        if (!table.FootRows[k]) order.push_back(k);
    for (size_t k = 0; k < rows; ++k)
        if (table.FootRows[k]) order.push_back(k);
    groupEnds.assign(rows, static_cast<int64_t>(rows));
    for (size_t r = rows; r-- > 1;)
        groupEnds[r - 1] = table.RowGroups[order[r]] == table.RowGroups[order[r - 1]]
                               ? groupEnds[r]
                               : static_cast<int64_t>(r);
}

} // namespace

void PageTables::EndTable() {
    Table table = std::move(tables_.back());
    tables_.pop_back();
    // Each cell's place in the grid of the table's columns: past the cells that spans
    // from rows above hold. `busy[c]` counts the rows column c is still held for.
    // The rows in the order shown (RowOrder).
    std::vector<int64_t> busy;
    const auto rows = static_cast<int64_t>(table.RowStarts.size());
    std::vector<size_t> order;
    std::vector<int64_t> groupEnds;
    RowOrder(table, order, groupEnds);
    size_t count = 0;
    for (int64_t r = 0; r < rows; ++r) {
        const size_t source = order[static_cast<size_t>(r)];
        const size_t end =
            source + 1 < table.RowStarts.size() ? table.RowStarts[source + 1] : table.Entries.size();
        const int64_t groupEnd = groupEnds[static_cast<size_t>(r)];
        int64_t c = 0;
        for (size_t e = table.RowStarts[source]; e < end; ++e) {
            Table::Entry& entry = table.Entries[e];
            while (c < static_cast<int64_t>(busy.size()) && busy[static_cast<size_t>(c)] > 0) ++c;
            entry.RowSpan = std::min(entry.RowSpan, groupEnd - r);
            if (c + entry.ColSpan > MaxColumns) {
                Fits(Block{1, c + entry.ColSpan, {}});
                return;
            }
            if (static_cast<int64_t>(busy.size()) < c + entry.ColSpan)
                busy.resize(static_cast<size_t>(c + entry.ColSpan), 0);
            for (int64_t k = c; k < c + entry.ColSpan; ++k) busy[static_cast<size_t>(k)] = entry.RowSpan;
            entry.Row = r;
            entry.Column = c;
            c += entry.ColSpan;
            count += entry.Text.empty() ? entry.Cells.size() : 1;
        }
        for (int64_t& held : busy)
            if (held > 0) --held;
    }
    // Each grid column as wide and each row as high as the cells in it need (at least
    // one); a spanning cell that needs more widens its last column or row.
    std::vector<int64_t> widths(busy.size(), 1), heights(static_cast<size_t>(rows), 1);
    for (const Table::Entry& p : table.Entries) {
        if (p.ColSpan == 1) widths[p.Column] = std::max(widths[p.Column], p.Width);
        if (p.RowSpan == 1) heights[p.Row] = std::max(heights[p.Row], p.Height);
    }
    for (const Table::Entry& p : table.Entries) {
        if (p.ColSpan == 1 && p.RowSpan == 1) continue;
        int64_t wide = 0, high = 0;
        for (int64_t k = 0; k < p.ColSpan; ++k) wide += widths[p.Column + k];
        for (int64_t k = 0; k < p.RowSpan; ++k) high += heights[p.Row + k];
        if (p.Width > wide) widths[p.Column + p.ColSpan - 1] += p.Width - wide;
        if (p.Height > high) heights[p.Row + p.RowSpan - 1] += p.Height - high;
    }
    std::vector<int64_t> x(widths.size() + 1, 0), y(heights.size() + 1, 0);
    for (size_t k = 0; k < widths.size(); ++k) x[k + 1] = std::min(x[k] + widths[k], MaxColumns + 1);
    for (size_t k = 0; k < heights.size(); ++k) y[k + 1] = std::min(y[k] + heights[k], MaxRows + 1);
    Block placed;
    placed.Width = x.back();
    placed.Height = y.back();
    if (!Fits(placed)) return;
    placed.Cells.reserve(count);
    for (Table::Entry& p : table.Entries) {
        if (!p.Text.empty()) placed.Cells.push_back({y[p.Row], x[p.Column], std::move(p.Text)});
        for (Cell& cell : p.Cells)
            placed.Cells.push_back({cell.Row + y[p.Row], cell.Column + x[p.Column], std::move(cell.Text)});
    }
    table = Table();
    Flow& flow = CurrentFlow();
    EndLine(flow, false);
    Stack(flow.Placed, std::move(placed));
    Fits(flow.Placed);
}

std::string PageTables::Csv() {
    while (Refusal.empty() && (flows_.size() > 1 || !tables_.empty())) {
        if (flows_.size() > 1 && (tables_.empty() || flows_.back().Depth > tables_.back().Depth))
            EndCell();
        else
            EndTable();
    }
    Block& page = flows_.front().Placed;
    EndLine(flows_.front(), false);
    const auto before = [](const Cell& a, const Cell& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
    };
    if (!std::is_sorted(page.Cells.begin(), page.Cells.end(), before))
        std::stable_sort(page.Cells.begin(), page.Cells.end(), before);
    std::string csv;
    size_t bytes = 0;
    for (const Cell& cell : page.Cells) bytes += cell.Text.size() + 2;
    csv.reserve(bytes + static_cast<size_t>(page.Height) * 2);
    cells_ = 0;
    int64_t row = 0, column = 0;
    for (const Cell& cell : page.Cells) {
        // Cells that overlap (a span over a span) keep the first.
        if (cells_ > 0 && cell.Row == row && cell.Column <= column) continue;
        for (; row < cell.Row; ++row, column = 0) csv += "\r\n";
        for (; column < cell.Column; ++column) csv += ',';
        if (cell.Text.find_first_of(",\"\r\n") == std::string::npos) {
            csv += cell.Text;
        } else {
            csv += '"';
            for (char c : cell.Text) {
                if (c == '"') csv += '"';
                csv += c;
            }
            csv += '"';
        }
        ++cells_;
    }
    if (!page.Cells.empty()) csv += "\r\n";
    return csv;
}

namespace {

// The sheets a spreadsheet lists in a conditional comment of a frameset page's head.
class SheetList : public XmlHandler {
public:
    explicit SheetList(PageFrames& frames) : frames_(frames) {}
    void Start(int depth, std::string_view name, std::string_view, const XmlAttributes& attributes) override {
        if (name == "x:excelworksheet") {
            sheetDepth_ = depth;
            if (frames_.Sheets.size() < PageFrames::MaxLinks)
                frames_.Sheets.emplace_back();
            else
                frames_.Cut = true;
        } else if (sheetDepth_ != 0 && !frames_.Sheets.empty()) {
            if (name == "x:name") nameDepth_ = depth;
            if (name == "x:worksheetsource") frames_.Sheets.back().Href = attributes.Value("href");
        }
    }
    void End(int depth) override {
        if (depth <= nameDepth_) nameDepth_ = 0;
        if (depth <= sheetDepth_) sheetDepth_ = 0;
    }
    void Text(std::string_view text) override {
        if (nameDepth_ == 0 || frames_.Sheets.empty()) return;
        std::string& name = frames_.Sheets.back().Name;
        if (name.size() + text.size() > PageFrames::MaxText) {
            frames_.Cut = true;
            return;
        }
        name += text;
    }

private:
    PageFrames& frames_;
    int sheetDepth_ = 0, nameDepth_ = 0;
};

// A text as a browser shows it on one line: blanks collapsed and trimmed, a no-break
// space a space of its own.
std::string Shown(std::string_view text) {
    std::string out;
    bool space = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += ' ';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void PageFrames::Start(int depth, std::string_view name, std::string_view, const XmlAttributes& attributes) {
    if (name == "frameset") {
        Frameset = true;
    } else if (name == "frame") {
        if (Frames.size() < MaxLinks)
            Frames.push_back({std::string(attributes.Value("src")), std::string(attributes.Value("name"))});
        else
            Cut = true;
    } else if (name == "base") {
        if (Base.empty()) Base = attributes.Value("href");
    } else if (name == "a" && linkDepth_ == 0 && attributes.Has("href") &&
               !attributes.Value("target").empty()) {
        if (Links.size() < MaxLinks) {
            Links.push_back(
                {std::string(attributes.Value("href")), std::string(attributes.Value("target")), {}});
            linkDepth_ = depth;
        } else {
            Cut = true;
        }
    }
}

void PageFrames::End(int depth) {
    if (linkDepth_ == 0 || depth > linkDepth_) return;
    linkDepth_ = 0;
    Links.back().Text = Shown(Links.back().Text);
}

void PageFrames::Text(std::string_view text) {
    if (linkDepth_ == 0) return;
    std::string& shown = Links.back().Text;
    if (shown.size() + text.size() > MaxText) {
        Cut = true;
        return;
    }
    shown += text;
}

void PageFrames::Comment(std::string_view text) {
    if (!Sheets.empty() || FindNoCase(text, "ExcelWorksheet") == std::string_view::npos) return;
    // The comment's text is UTF-8, as the page's is read, and says so first.
    SheetList list(*this);
    XmlReader reader(list, XmlReader::Mode::Html);
    const std::string_view utf8 = "<meta charset=\"utf-8\">";
    reader.Feed(utf8.data(), utf8.size());
    reader.Feed(text.data(), text.size());
    reader.Finish();
}

// Hands what the parser reads to the page's tables and its frames alike.
struct PageTablesReader::Both : XmlHandler {
    PageTables& Tables;
    PageFrames& Frames;
    Both(PageTables& tables, PageFrames& frames) : Tables(tables), Frames(frames) {}
    void Start(int depth, std::string_view name, std::string_view uri,
               const XmlAttributes& attributes) override {
        Tables.Start(depth, name, uri, attributes);
        Frames.Start(depth, name, uri, attributes);
        if (!Tables.Refusal.empty()) Refusal = Tables.Refusal;
    }
    void End(int depth) override {
        Tables.End(depth);
        Frames.End(depth);
        if (!Tables.Refusal.empty()) Refusal = Tables.Refusal;
    }
    void Text(std::string_view text) override {
        Tables.Text(text);
        Frames.Text(text);
        if (!Tables.Refusal.empty()) Refusal = Tables.Refusal;
    }
    void Comment(std::string_view text) override { Frames.Comment(text); }
};

PageTablesReader::PageTablesReader()
    : both_(std::make_unique<Both>(Tables, Frames)),
      reader_(std::make_unique<XmlReader>(*both_, XmlReader::Mode::Html)) {
    // Each further <body> the parser sets aside lets it set aside an </html>, </body> or
    // </head> of the page that would end the root: past that end it reads only part of
    // what follows, and how much depends on the blocks it is given.
    std::string body = "<html><body>";
    for (int i = 0; i < 1000; ++i) body += "<body>";
    reader_->Feed(body.data(), body.size());
}

PageTablesReader::~PageTablesReader() = default;

void PageTablesReader::Feed(const char* p, size_t n) {
    page_.append(p, n);
}

bool PageTablesReader::Finish() {
    if (!reader_->Failed()) reader_->Feed(page_.data(), page_.size());
    std::string().swap(page_);
    return reader_->Finish();
}

std::string PageTablesReader::Reason() const {
    return reader_->Reason();
}

} // namespace dv
