// Fuzz target of a text's character set (platform/TextDecode): the decision and the
// decoding, each in blocks of a size the input chooses. Nothing may crash or leak; the
// decision does not depend on how the bytes were split; a decided text decodes whole in
// its code into well-formed UTF-8, the same however it was split; a refusal has a reason.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Cp932.h"
#include "platform/TextDecode.h"
#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    dv::TextDecision whole, split;
    whole.Feed(bytes.data(), bytes.size());
    for (size_t at = 0; at < bytes.size(); at += block)
        split.Feed(bytes.data() + at, std::min(block, bytes.size() - at));
    const bool text = whole.Finish();
    fuzz::Check(split.Finish() == text && split.Code == whole.Code && split.Separator == whole.Separator &&
                    split.Reason == whole.Reason,
                "a text decided otherwise in other blocks");
    fuzz::Check(text == whole.Reason.empty(), "a text refused without a reason, or with one and decided");
    for (int c = 0; c <= static_cast<int>(dv::TextCode::Utf16Be); ++c) {
        const auto code = static_cast<dv::TextCode>(c);
        std::string all, parts;
        const bool decoded = dv::DecodeText(bytes, code, all);
        dv::TextDecoder decoder(code);
        bool ok = true;
        for (size_t at = 0; at < bytes.size() && ok; at += block)
            ok = decoder.Feed(bytes.data() + at, std::min(block, bytes.size() - at), parts);
        ok = ok && decoder.Finish(parts);
        fuzz::Check(ok == decoded && (!ok || parts == all), "a decoding that differs in other blocks");
        fuzz::Check(!decoded || dv::IsValidUtf8(all), "a decoding that is no UTF-8");
        if (text && code == whole.Code)
            fuzz::Check(decoded, "a text decided in a code it does not decode in");
    }
    return 0;
}
