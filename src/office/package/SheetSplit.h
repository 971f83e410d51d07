// Reading a worksheet part on several workers. The part's text is cut where a row
// begins into pieces of about PieceSize bytes; each piece is read on a worker by a reader
// of its own, after the part's head (the text before its first row), and what it read is
// joined, in order, to the sheet's handler. The part's own reader reads the head, then
// the last piece and the part's end.
//
// A cut is trusted only where all went clean: the head ended inside the sheet data
// before any row, and every piece read without the least fault and ended back there
// having begun no element above the rows. Anything else (a fault anywhere, a cut within
// a comment or a character section, a row nested deeper, a result whose row no number
// told, an array formula's range past the piece's rows) leaves the part to be read again
// whole, so the verdict and everything read are always those of reading it in one piece.
// Text that is not UTF-8 and parts whose rows are not cut on the way are read whole as
// they come.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "office/package/WorkbookCells.h"
#include "office/package/WorkbookParts.h"
#include "platform/BlockQueue.h"
#include "platform/XmlReader.h"

namespace dv {

// What reading a sheet in pieces needs of the reading of it: the part's own handler,
// which reads the head, the last piece and the end, and handlers of their own for the
// pieces between, joined to it in the text's order.
class SheetPieces {
public:
    class Piece {
    public:
        virtual ~Piece() = default;
        virtual XmlHandler& Handler() = 0;
        // Elements begun at the root's depth or the next (a piece's rows begin none).
        virtual int64_t UpperBegun() const = 0;
        // Everything the piece read could be placed from the piece alone.
        virtual bool Placed() const = 0;
    };
    virtual ~SheetPieces() = default;
    virtual XmlHandler& Whole() = 0;
    // Inside the sheet data, nothing of a row read: where a piece may follow.
    virtual bool BeforeRows() const = 0;
    virtual int64_t UpperBegun() const = 0;
    // A handler for a piece; called on the workers, several at once.
    virtual std::unique_ptr<Piece> NewPiece() const = 0;
    // Adds what a piece read cleanly, the rows that follow those read before; false where
    // the pieces do not join as one reading (the part is then read again whole).
    virtual bool Join(Piece& piece) = 0;
};

class SheetSplit {
public:
    static constexpr size_t PieceSize = size_t{8} << 20;
    // The rows are read by `workers` threads; `pieceSize` is for tests.
    SheetSplit(SheetHandler& sheet, const std::vector<char>& strings, size_t pieceSize = PieceSize,
               int workers = DefaultWorkers());
    SheetSplit(SheetPieces& sheet, size_t pieceSize = PieceSize, int workers = DefaultWorkers());
    ~SheetSplit();
    SheetSplit(const SheetSplit&) = delete;
    SheetSplit& operator=(const SheetSplit&) = delete;

    void Feed(const char* p, size_t n);
    enum class Outcome { Read, Unsound, ReadAgain };
    // The part ended. Read: read whole and sound; Unsound: Reason() tells why;
    // ReadAgain: the pieces did not join cleanly, and the part is to be read again whole,
    // with a handler of its own (the sheet's handler holds a part of what was read).
    Outcome Finish();
    std::string Reason() const { return lead_.Reason(); }
    // The part's own handler.
    const XmlHandler& Handler() const { return sheet_.Whole(); }

    static int DefaultWorkers();

private:
    struct Piece {
        std::string Text;
        std::unique_ptr<SheetPieces::Piece> Read;
        bool Clean = false;
        std::atomic<bool> Done{false}; // read, Clean told
    };
    enum class Mode { Head, Pieces, Whole, Again };
    void FeedHead(const char* p, size_t n);
    void FeedPieces(const char* p, size_t n);
    void BecomeWhole();
    void Dispatch(size_t end);
    // Joins the pieces read, from the first not joined, as far as they read cleanly.
    bool JoinRead();
    void Work(int worker);
    void Read(Piece& piece);
    void StopWorkers();

    std::unique_ptr<SheetPieces> own_; // the check's sheet, told through SheetPieces
    SheetPieces& sheet_;
    const size_t pieceSize_;
    const int workerCount_;
    XmlReader lead_;
    Mode mode_ = Mode::Head;
    std::string head_, pending_;
    size_t searchFloor_ = 0; // where the search for a row start in pending_ may stop
    int headDepth_ = 0;
    int64_t headUpper_ = 0;

    std::vector<std::unique_ptr<Piece>> pieces_; // in the order of the text
    size_t joined_ = 0;                          // those joined, each let go
    // The pieces shared out among the workers, a few waiting beside those being read. A
    // piece that does not read cleanly stops the queue: the pieces not read yet are
    // dropped, and the part is read again.
    BlockQueue<Piece*> queue_;
    std::vector<std::thread> workers_;
};

// Reads each part with the handler given for it (HandledParts), a sheet of Sheets in
// pieces, its SheetSplit made as the part begins; one whose pieces did not join cleanly is
// listed in ReadAgain, to be read again whole.
class SplitParts : public HandledParts {
public:
    using HandledParts::HandledParts;
    std::map<size_t, std::function<std::unique_ptr<SheetSplit>()>> Sheets;
    std::vector<size_t> ReadAgain;
    void Begin(size_t entry) override;
    void Feed(const char* p, size_t n) override;
    bool End(const PartBlock& end) override;

private:
    std::unique_ptr<SheetSplit> split_;
};

} // namespace dv
