#include "shori/otherfile/OtherFile.h"

#include <algorithm>
#include <cstring>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

bool OtherFileReader::Open(const std::string& path, size_t blockSize) {
    cur_ = end_ = 0;
    filePos_ = 0;
    eof_ = failed_ = false;
    if (!file_.Open(path, NativeFile::Mode::Read)) return false;
    buf_.resize(std::max<size_t>(blockSize, 4096));
    return true;
}

bool OtherFileReader::Fill() {
    // Keeps the unfinished line at the front and reads behind it; a line longer than
    // the buffer doubles it.
    if (cur_ > 0) {
        std::memmove(buf_.data(), buf_.data() + cur_, end_ - cur_);
        end_ -= cur_;
        cur_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    const int64_t n = file_.ReadAt(filePos_, buf_.data() + end_, buf_.size() - end_);
    if (n < 0) {
        failed_ = true;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    filePos_ += n;
    end_ += static_cast<size_t>(n);
    return true;
}

bool OtherFileReader::Next(std::string_view& line) {
    if (!file_.IsOpen() || failed_) return false;
    size_t scanned = cur_;
    for (;;) {
        const void* lf = std::memchr(buf_.data() + scanned, '\n', end_ - scanned);
        if (lf) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - buf_.data());
            size_t len = at - cur_;
            if (len > 0 && buf_[at - 1] == '\r') --len;
            line = std::string_view(buf_.data() + cur_, len);
            cur_ = at + 1;
            return true;
        }
        const size_t pending = end_ - cur_;
        if (eof_ || !Fill()) {
            if (failed_ || cur_ == end_) return false;
            line = std::string_view(buf_.data() + cur_, end_ - cur_); // last line without LF
            cur_ = end_;
            return true;
        }
        scanned = cur_ + pending; // the unfinished line now starts at cur_; its bytes hold no LF
    }
}

void OtherFileKeys::Load(Profile& profile, const std::string& section, int fieldCount) {
    Another = profile.GetString(section, "Another", "");
    for (int i = 0; i < KeyPairCount; ++i) {
        NowPos[i] =
            std::clamp(profile.GetInt(section, "NowPos" + std::to_string(i), 0), 0, std::max(fieldCount, 0));
        Opt[i] = profile.GetInt(section, "Opt" + std::to_string(i), 0) != 0 ? 1 : 0;
    }
}

void OtherFileKeys::LoadOtherPositions(Profile& profile, const std::string& section, int otherFieldCount) {
    for (int i = 0; i < KeyPairCount; ++i)
        AnotherPos[i] = std::clamp(profile.GetInt(section, "AnotherPos" + std::to_string(i), 0), 0,
                                   std::max(otherFieldCount, 0));
}

void OtherFileKeys::SaveFields(Profile& profile, const std::string& section) const {
    for (int i = 0; i < KeyPairCount; ++i) {
        profile.WriteInt(section, "NowPos" + std::to_string(i), NowPos[i]);
        profile.WriteInt(section, "AnotherPos" + std::to_string(i), AnotherPos[i]);
    }
}

void OtherFileKeys::SaveOptions(Profile& profile, const std::string& section) const {
    for (int i = 0; i < KeyPairCount; ++i) profile.WriteInt(section, "Opt" + std::to_string(i), Opt[i]);
}

std::string_view TokenView(std::string_view line, int n, char delimiter) {
    const int start = FindTokenStart(line, n, delimiter);
    if (start < 0) return {};
    const size_t s = static_cast<size_t>(start);
    const size_t e = FindDelimiterByte(line, delimiter, s);
    return line.substr(s, e == std::string_view::npos ? std::string_view::npos : e - s);
}

char DataDelimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

bool OpenOtherFile(UiOwner owner, const std::string& path, OtherFileReader& reader) {
    if (reader.Open(path)) return true;
    MessageBoxById(owner, path + "\n", 30003, mb::Ok | mb::IconError);
    return false;
}

int StreamRecordsFromStart(
    WorkStore& store, UiOwner owner,
    const std::function<RecordAction(int record, std::string_view line, std::string& out)>& step) {
    if (!store.WorkingFile || !store.WorkingFile->Seek(0)) return 0;
    return StreamAllRecords(store, owner, step);
}

bool CheckRecordLimit(UiOwner owner, std::string_view record, char delimiter) {
    const char* what = RecordLimitExceeded(record, delimiter);
    if (!what) return true;
    MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
    return false;
}

} // namespace dv
