/*
 * Drives entry decoders in pieces of chosen sizes and produces the compressed data to feed them.
 * RunDecoder keeps offering input and output room until the decoder reports something other than
 * progress, stalls or exceeds a call limit, and gathers output, consumed bytes and final status.
 * The other helpers take the first entry out of a ZIP archive in memory, or compress data with the
 * zstd and LZMA libraries into the form a decoder expects.
 */
#include "tests/engine/decoders/decoder_test_support.h"

#include <gtest/gtest.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <stdexcept>

#include "engine/records/zip_format.h"

namespace kelvaro::test {

DecodeRun RunDecoder(EntryDecoder& decoder, std::string_view data,
                     const std::vector<std::size_t>& inputPieces,
                     const std::vector<std::size_t>& outputPieces) {
    DecodeRun run;
    std::vector<std::uint8_t> room;
    // Generous: every call of a working decoder uses input or makes output.
    const std::size_t maxCalls = 64 * (data.size() + 1) + (64 << 20);
    for (std::size_t call = 0; call < maxCalls; ++call) {
        // The piece sizes repeat in turn: {1, 3} offers 1, 3, 1, 3 bytes and so on, cut to what is
        // left and 0 once all is used. Both lists must be non-empty, or the remainder would divide
        // by zero.
        const std::size_t offered =
            std::min(inputPieces[call % inputPieces.size()], data.size() - run.consumed);
        room.assign(outputPieces[call % outputPieces.size()], 0);
        const auto* input = reinterpret_cast<const std::uint8_t*>(data.data()) + run.consumed;
        const DecodeStep step = decoder.Decode({input, offered}, room);
        // Checked before the totals change; an excessive consumed count would make the remaining
        // size wrap around on the next round.
        if (step.consumed > offered || step.produced > room.size()) {
            ADD_FAILURE() << "a call claims more than it was given";
            return run;
        }
        run.consumed += step.consumed;
        run.output.append(reinterpret_cast<const char*>(room.data()), step.produced);
        run.status = step.status;
        if (step.status != DecodeStep::Status::Progress) return run;
        // No movement on either side ends the run. If input was offered, that is a failure; if
        // none was left, a decoder whose format has no end mark of its own counts as finished, and
        // otherwise the status stays Progress.
        if (step.consumed == 0 && step.produced == 0) {
            if (offered > 0) ADD_FAILURE() << "a call made no progress";
            if (decoder.EndsWhereDataEnds()) run.status = DecodeStep::Status::End;
            return run;
        }
    }
    ADD_FAILURE() << "the decoder does not come to an end";
    return run;
}

LocalEntry FirstLocalEntry(const std::string& archive) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(archive.data());
    // The size is tested first, so neither the signature check nor the field reads below go past
    // the end of a short string.
    if (archive.size() < zip::kLocalHeaderSize || !zip::Matches(bytes, zip::kLocalHeaderSignature))
        throw std::runtime_error("no local header at the start");
    LocalEntry entry;
    entry.flag = zip::Read16(bytes + zip::local::kFlag);
    entry.method = zip::Read16(bytes + zip::local::kMethod);
    entry.uncompressedSize = zip::Read32(bytes + zip::local::kUncompressedSize);
    // The data follows the fixed header, the name and the extra field. With the ZIP format's
    // 30-byte header, a 5-byte name and no extra field, it starts at offset 35.
    const std::size_t start = zip::kLocalHeaderSize + zip::Read16(bytes + zip::local::kNameLength) +
                              zip::Read16(bytes + zip::local::kExtraLength);
    entry.data = archive.substr(start, zip::Read32(bytes + zip::local::kCompressedSize));
    return entry;
}

std::string ZstdFrame(std::string_view data, int windowLog) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    if (windowLog != 0) {
        // Unknown content size keeps the announced window as it is set.
        ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, windowLog);
        ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    }
    // The bound is the largest size the compressed data can need, so the output buffer does not
    // have to grow during the loop below.
    std::string frame(ZSTD_compressBound(data.size()), '\0');
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    ZSTD_outBuffer out{frame.data(), frame.size(), 0};
    // Handing the data over before ending keeps its size unknown to the
    // compressor, which would otherwise shrink the window to it.
    std::size_t left = ZSTD_compressStream2(context, &out, &in, ZSTD_e_continue);
    // Ending returns how many bytes still wait to be flushed, so the loop repeats until 0. An
    // error code is also non-zero, hence the separate check that stops the loop.
    while (!ZSTD_isError(left) &&
           (left = ZSTD_compressStream2(context, &out, &in, ZSTD_e_end)) != 0) {
    }
    // Freed before the error check, so the throw does not leak the context.
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(left)) throw std::runtime_error("zstd compression failed");
    frame.resize(out.pos);
    return frame;
}

std::string ZipLzmaData(std::string_view data, bool endMarker) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 20;
    // The flag lets the encoder write an end marker; without it the decoder has to know the size
    // from elsewhere.
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The property bytes are encoded under the plain LZMA1 filter, the stream under the extended
    // one that reads ext_flags. Both point at the same options, so the dictionary size in the
    // properties matches the stream.
    lzma_filter propertiesFilter{LZMA_FILTER_LZMA1, &options};
    std::string result = {'\x10', '\x02', '\x05', '\x00'};
    std::uint8_t properties[5] = {};
    // Room for half as much again plus 4096 bytes: 1000 bytes of input get 5596. The encoder
    // reports an error if that is too little, and the function then throws.
    std::string raw(data.size() + data.size() / 2 + 4096, '\0');
    std::size_t written = 0;
    if (lzma_properties_encode(&propertiesFilter, properties) != LZMA_OK ||
        lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
                               data.size(), reinterpret_cast<std::uint8_t*>(raw.data()), &written,
                               raw.size()) != LZMA_OK)
        throw std::runtime_error("LZMA compression failed");
    result.append(reinterpret_cast<const char*>(properties), sizeof properties);
    // Only the bytes actually written are appended, after the four leading bytes and the five
    // property bytes.
    result.append(raw, 0, written);
    return result;
}

}  // namespace kelvaro::test
