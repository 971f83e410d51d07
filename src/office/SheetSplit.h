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

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "office/WorkbookCells.h"
#include "platform/BlockQueue.h"
#include "platform/XmlReader.h"

namespace dv {

class SheetSplit {
public:
    static constexpr size_t PieceSize = size_t{8} << 20;
    // The rows are read by `workers` threads; `pieceSize` is for tests.
    SheetSplit(SheetHandler& sheet, const std::vector<char>& strings, size_t pieceSize = PieceSize,
               int workers = DefaultWorkers());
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

    static int DefaultWorkers();

private:
    struct Piece {
        std::string Text;
        std::vector<std::string> Names;
        std::unique_ptr<FormulaNames> Formulas;
        std::unique_ptr<SheetHandler> Handler;
        bool Clean = false;
    };
    enum class Mode { Head, Pieces, Whole, Again };
    void FeedHead(const char* p, size_t n);
    void FeedPieces(const char* p, size_t n);
    void BecomeWhole();
    void Dispatch(size_t end);
    void Work(int worker);
    void Read(Piece& piece);
    void StopWorkers();

    SheetHandler& sheet_;
    const std::vector<char>& strings_;
    const size_t pieceSize_;
    const int workerCount_;
    XmlReader lead_;
    Mode mode_ = Mode::Head;
    std::string head_, pending_;
    size_t searchFloor_ = 0; // where the search for a row start in pending_ may stop
    int headDepth_ = 0;
    int64_t headUpper_ = 0;

    std::vector<std::unique_ptr<Piece>> pieces_; // in the order of the text
    // The pieces shared out among the workers, a few waiting beside those being read. A
    // piece that does not read cleanly stops the queue: the pieces not read yet are
    // dropped, and the part is read again.
    BlockQueue<Piece*> queue_;
    std::vector<std::thread> workers_;
};

} // namespace dv
