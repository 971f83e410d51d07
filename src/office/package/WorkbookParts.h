// Reading the parts of a zip package whole: the parts are unpacked on the calling thread
// and their text read on one worker, so that the next block is unpacked while the last is
// read. The proof of our own workbooks and the check of a user's read through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"

namespace dv {

// A part of a zip package: its name and the size it unpacks to.
struct WorkbookPart {
    std::string Name;
    uint64_t Size = 0;
};
// The parts of the zip package at `path`, in the order of its directory; empty when it
// is no package that reads.
std::vector<WorkbookPart> WorkbookParts(const std::string& path);

// What the reading thread hands the worker: a block of a part's text, or the end of the
// part with how it unpacked.
struct PartBlock {
    static constexpr int Size = 1 << 18;
    std::unique_ptr<char[]> Data; // made at the first block it carries, then reused
    int Count = 0;
    size_t Entry = 0;
    bool End = false;
    bool Unpacked = false;     // at End: to its recorded size and CRC
    bool HeaderAgrees = false; // at End: its local header agrees with the directory
};

// What reads the parts' text on the worker, part after part in the order they are read.
class PartReader {
public:
    virtual ~PartReader() = default;
    virtual void Begin(size_t entry) = 0;
    virtual void Feed(const char* p, size_t n) = 0;
    // The part ended; false ends the reading.
    virtual bool End(const PartBlock& end) = 0;
};

// Reads each part with the XML handler given for it in Handlers; stops at the first part
// that does not unpack as recorded or does not read as sound XML, with Reason naming the
// part. Where `refusalsNamePlace`, a handler's own refusal names its place itself and is
// given as it stands.
class HandledParts : public PartReader {
public:
    explicit HandledParts(const ZipPackage& package, bool refusalsNamePlace = false)
        : package_(package), refusalsNamePlace_(refusalsNamePlace) {}
    std::map<size_t, XmlHandler*> Handlers;
    std::string Reason;
    void Begin(size_t entry) override;
    void Feed(const char* p, size_t n) override;
    bool End(const PartBlock& end) override;

protected:
    // The part did not unpack whole as its directory records it: fails naming why.
    bool UnpackedWhole(const PartBlock& end);
    bool Fail(const std::string& why);
    // The part read as unsound XML or its handler refused it, `why`: fails naming the
    // part, or with a handler's refusal as it stands where refusals name their place.
    bool Unsound(const XmlHandler& handler, const std::string& why);
    size_t entry_ = 0;

private:
    const ZipPackage& package_;
    bool refusalsNamePlace_;
    std::unique_ptr<XmlReader> reader_;
};

// Unpacks the parts `entries` of the package in turn on this thread and hands their
// text to `reader` on one worker for the whole run. Ends early when the reader says so or
// `stopped` does (then false). `done` follows the place in the file up to which parts
// were read. `begin`, when given, is called with each part before it is read, on this
// thread.
bool ReadParts(ZipPackage& package, const std::vector<size_t>& entries, PartReader& reader,
               const std::function<bool()>& stopped, std::atomic<int64_t>* done,
               const std::function<void(size_t, ZipPart&)>& begin = {});

} // namespace dv
