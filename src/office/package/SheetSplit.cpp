#include "office/package/SheetSplit.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/Ascii.h"

namespace dv {
namespace {

// A head longer than this (no row begun) is read whole.
constexpr size_t MaxHead = size_t{1} << 20;

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `at` begins a row's start tag that ends the item before it: "<row" and a
// blank, '>' or '/', after a '>' and blanks. Every '<' of the rows begins a tag, so such
// a place is between two items unless it is within a comment or a character section,
// which the pieces' reading tells.
bool RowStartAt(std::string_view text, size_t at) {
    if (at == 0 || at + 5 > text.size() || text.compare(at, 4, "<row") != 0) return false;
    const char next = text[at + 4];
    if (!Blank(next) && next != '>' && next != '/') return false;
    size_t before = at;
    while (before > 0 && Blank(text[before - 1])) --before;
    return before > 0 && text[before - 1] == '>';
}

// The first row start at or after `from`, or npos.
size_t FirstRowStart(std::string_view text, size_t from) {
    for (size_t at = text.find("<row", from); at != std::string_view::npos; at = text.find("<row", at + 1))
        if (RowStartAt(text, at)) return at;
    return std::string_view::npos;
}

// The last row start at or after `floor`, or npos.
size_t LastRowStart(std::string_view text, size_t floor) {
    if (text.size() < 5) return std::string_view::npos;
    for (size_t at = text.rfind("<row", text.size() - 5); at != std::string_view::npos && at >= floor;
         at = at == 0 ? std::string_view::npos : text.rfind("<row", at - 1))
        if (RowStartAt(text, at)) return at;
    return std::string_view::npos;
}

enum class Utf8 { Yes, No, Undecided };

// Whether the text begins as a UTF-8 document: an optional byte-order mark, then '<' and
// no zero byte in the first four, and a declaration that names no encoding or UTF-8.
// `end` is set past the declaration.
Utf8 Utf8Head(std::string_view text, size_t& end) {
    size_t at = 0;
    constexpr std::string_view bom = "\xEF\xBB\xBF", decl = "<?xml";
    if (text.size() < bom.size() && bom.starts_with(text)) return Utf8::Undecided;
    if (text.starts_with(bom)) at = bom.size();
    if (at >= text.size()) return Utf8::Undecided;
    if (text[at] != '<') return Utf8::No;
    const std::string_view rest = text.substr(at);
    // A zero among the first four bytes has the parser read UTF-16 or UCS-4 ("<\0?\0").
    if (rest.substr(0, 4).find('\0') != std::string_view::npos) return Utf8::No;
    if (rest.size() < 4) return Utf8::Undecided;
    if (rest.size() < decl.size()) return decl.starts_with(rest) ? Utf8::Undecided : Utf8::Yes;
    end = at;
    if (!rest.starts_with(decl)) return Utf8::Yes;
    const size_t close = rest.find("?>");
    if (close == std::string_view::npos) return rest.size() < 1024 ? Utf8::Undecided : Utf8::No;
    end = at + close + 2;
    const std::string_view head = rest.substr(0, close);
    const size_t name = head.find("encoding");
    if (name == std::string_view::npos) return Utf8::Yes;
    size_t v = name + 8;
    while (v < head.size() && Blank(head[v])) ++v;
    if (v >= head.size() || head[v] != '=') return Utf8::No;
    ++v;
    while (v < head.size() && Blank(head[v])) ++v;
    if (v >= head.size() || (head[v] != '"' && head[v] != '\'')) return Utf8::No;
    const size_t valueEnd = head.find(head[v], v + 1);
    if (valueEnd == std::string_view::npos) return Utf8::No;
    return EqualNoCase(head.substr(v + 1, valueEnd - v - 1), "UTF-8") ? Utf8::Yes : Utf8::No;
}

// The check's reading of a sheet (SheetHandler) in pieces: each piece has names of
// formulas of its own, given to the sheet's as it is joined.
class CheckedPieces : public SheetPieces {
public:
    CheckedPieces(SheetHandler& sheet, const std::vector<char>& strings) : sheet_(sheet), strings_(strings) {}
    struct Read : Piece {
        explicit Read(const std::vector<char>& strings) : Formulas(Names), Sheet(strings, &Formulas) {
            Sheet.AsPiece();
        }
        XmlHandler& Handler() override { return Sheet; }
        int64_t UpperBegun() const override { return Sheet.Upper; }
        bool Placed() const override { return !Sheet.Unplaced(); }
        std::vector<std::string> Names;
        FormulaNames Formulas;
        SheetHandler Sheet;
    };
    XmlHandler& Whole() override { return sheet_; }
    bool BeforeRows() const override { return sheet_.BeforeRows(); }
    int64_t UpperBegun() const override { return sheet_.Upper; }
    std::unique_ptr<Piece> NewPiece() const override { return std::make_unique<Read>(strings_); }
    bool Join(Piece& piece) override {
        auto& read = static_cast<Read&>(piece);
        sheet_.Join(read.Sheet, read.Names);
        return true;
    }

private:
    SheetHandler& sheet_;
    const std::vector<char>& strings_;
};

} // namespace

int SheetSplit::DefaultWorkers() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(n > 1 ? n - 1 : 1, 1, 4));
}

SheetSplit::SheetSplit(SheetHandler& sheet, const std::vector<char>& strings, size_t pieceSize, int workers)
    : own_(std::make_unique<CheckedPieces>(sheet, strings)), sheet_(*own_),
      pieceSize_(std::max<size_t>(pieceSize, 1)), workerCount_(std::max(workers, 1)), lead_(sheet_.Whole()),
      queue_(static_cast<size_t>(workerCount_) + 2, workerCount_, Readers::Share) {}

SheetSplit::SheetSplit(SheetPieces& sheet, size_t pieceSize, int workers)
    : sheet_(sheet), pieceSize_(std::max<size_t>(pieceSize, 1)), workerCount_(std::max(workers, 1)),
      lead_(sheet_.Whole()), queue_(static_cast<size_t>(workerCount_) + 2, workerCount_, Readers::Share) {}

SheetSplit::~SheetSplit() {
    StopWorkers();
}

void SheetSplit::StopWorkers() {
    queue_.Stop();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

void SheetSplit::Feed(const char* p, size_t n) {
    switch (mode_) {
    case Mode::Head:
        FeedHead(p, n);
        break;
    case Mode::Pieces:
        FeedPieces(p, n);
        break;
    case Mode::Whole:
        lead_.Feed(p, n);
        break;
    case Mode::Again:
        break;
    }
}

void SheetSplit::BecomeWhole() {
    // The head was read by the part's reader once the rows were to be cut.
    if (mode_ == Mode::Head && !head_.empty()) lead_.Feed(head_.data(), head_.size());
    mode_ = Mode::Whole;
    if (!pending_.empty()) lead_.Feed(pending_.data(), pending_.size());
    std::string().swap(head_);
    std::string().swap(pending_);
}

void SheetSplit::FeedHead(const char* p, size_t n) {
    const size_t searched = head_.size() >= 5 ? head_.size() - 5 : 0;
    head_.append(p, n);
    size_t declEnd = 0;
    const Utf8 utf8 = Utf8Head(head_, declEnd);
    if (utf8 == Utf8::Undecided) return;
    if (utf8 == Utf8::No) return BecomeWhole();
    const size_t cut = FirstRowStart(head_, std::max(searched, declEnd));
    if (cut == std::string::npos) {
        if (head_.size() > MaxHead) BecomeWhole();
        return;
    }
    // The head is read on the part's own reader; the rows may be cut only where it ends
    // inside the sheet data, settled, with nothing of a row read.
    lead_.Feed(head_.data(), cut);
    pending_.assign(head_, cut);
    head_.resize(cut);
    mode_ = Mode::Pieces;
    if (!lead_.Settled() || lead_.Depth() != 2 || !sheet_.BeforeRows()) return BecomeWhole();
    headDepth_ = lead_.Depth();
    headUpper_ = sheet_.UpperBegun();
    for (int i = 0; i < workerCount_; ++i) workers_.emplace_back([this, i] { Work(i); });
    FeedPieces(nullptr, 0);
}

void SheetSplit::FeedPieces(const char* p, size_t n) {
    if (queue_.Stopped()) {
        mode_ = Mode::Again;
        std::string().swap(pending_);
        return;
    }
    if (n > 0) pending_.append(p, n);
    if (pending_.size() < pieceSize_) return;
    // The rows are cut at the last row start; a row longer than several pieces is read
    // whole where nothing was cut yet, else the part is read again.
    const size_t cut = LastRowStart(pending_, searchFloor_);
    if (cut == std::string::npos) {
        searchFloor_ = pending_.size() >= 5 ? pending_.size() - 5 : 0;
        if (pending_.size() > 4 * pieceSize_) {
            if (pieces_.empty()) {
                BecomeWhole();
            } else {
                queue_.Stop();
                mode_ = Mode::Again;
                std::string().swap(pending_);
            }
        }
        return;
    }
    searchFloor_ = 0;
    Dispatch(cut);
}

void SheetSplit::Dispatch(size_t end) {
    auto piece = std::make_unique<Piece>();
    std::string rest(pending_, end);
    piece->Text = std::move(pending_);
    piece->Text.resize(end);
    pending_ = std::move(rest);
    pending_.reserve(pieceSize_ + (size_t{1} << 18));
    Piece** slot = queue_.Fill();
    if (!slot) return; // a piece did not read cleanly: the part is read again
    *slot = piece.get();
    pieces_.push_back(std::move(piece));
    queue_.Publish();
    // What was read is joined as the reading goes, so the pieces read are let go.
    if (!JoinRead()) {
        queue_.Stop();
        mode_ = Mode::Again;
        std::string().swap(pending_);
    }
}

bool SheetSplit::JoinRead() {
    for (; joined_ < pieces_.size(); ++joined_) {
        Piece& piece = *pieces_[joined_];
        if (!piece.Done.load(std::memory_order_acquire) || !piece.Clean) return true;
        if (!sheet_.Join(*piece.Read)) return false;
        pieces_[joined_].reset();
    }
    return true;
}

void SheetSplit::Work(int worker) {
    while (Piece* const* taken = queue_.Take(worker)) {
        Piece& piece = **taken;
        Read(piece);
        std::string().swap(piece.Text);
        piece.Done.store(true, std::memory_order_release);
        if (!piece.Clean) {
            queue_.Stop();
            return;
        }
        queue_.Release(worker);
    }
}

void SheetSplit::Read(Piece& piece) {
    piece.Read = sheet_.NewPiece();
    XmlReader reader(piece.Read->Handler());
    reader.Feed(head_.data(), head_.size());
    reader.Feed(piece.Text.data(), piece.Text.size());
    // Back inside the sheet data, nothing amiss, no element begun above the rows.
    piece.Clean = reader.Settled() && reader.Depth() == headDepth_ &&
                  piece.Read->UpperBegun() == headUpper_ && piece.Read->Placed();
}

SheetSplit::Outcome SheetSplit::Finish() {
    switch (mode_) {
    case Mode::Head:
        BecomeWhole();
        return lead_.Finish() ? Outcome::Read : Outcome::Unsound;
    case Mode::Whole:
        return lead_.Finish() ? Outcome::Read : Outcome::Unsound;
    case Mode::Again:
        StopWorkers();
        return Outcome::ReadAgain;
    case Mode::Pieces:
        break;
    }
    queue_.Close();
    const bool clean = queue_.WaitDrained();
    StopWorkers();
    if (!clean) return Outcome::ReadAgain;
    const bool joined = JoinRead() && joined_ == pieces_.size();
    pieces_.clear();
    if (!joined) return Outcome::ReadAgain;
    lead_.Feed(pending_.data(), pending_.size());
    std::string().swap(pending_);
    return lead_.Finish() ? Outcome::Read : Outcome::Unsound;
}

void SplitParts::Begin(size_t entry) {
    split_.reset();
    if (const auto sheet = Sheets.find(entry); sheet != Sheets.end()) {
        entry_ = entry;
        split_ = sheet->second();
    } else {
        HandledParts::Begin(entry);
    }
}

void SplitParts::Feed(const char* p, size_t n) {
    if (split_)
        split_->Feed(p, n);
    else
        HandledParts::Feed(p, n);
}

bool SplitParts::End(const PartBlock& end) {
    if (!split_) return HandledParts::End(end);
    if (!UnpackedWhole(end)) return false;
    const SheetSplit::Outcome outcome = split_->Finish();
    const std::unique_ptr<SheetSplit> split = std::move(split_);
    if (outcome == SheetSplit::Outcome::Unsound) return Unsound(split->Handler(), split->Reason());
    if (outcome == SheetSplit::Outcome::ReadAgain) ReadAgain.push_back(entry_);
    return true;
}

} // namespace dv
