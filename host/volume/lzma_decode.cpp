// DecodeLzmaPayload: one ".lzma" payload through liblzma's "alone" decoder, with the size the
// header states as the one the stream must deliver.
#include <lzma.h>

#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/lzma_format.h"

namespace host {
namespace {

// Ends the decoder whatever way the decode leaves.
struct DecoderStream {
  lzma_stream Stream = LZMA_STREAM_INIT;
  ~DecoderStream() { lzma_end(&Stream); }
};

} // namespace

Result<std::vector<uint8_t>> DecodeLzmaPayload(std::span<const uint8_t> Payload,
                                               const LzmaLimits& Limits) {
  namespace A = LzmaAloneHeader;
  if (Payload.size() < A::Size) {
    return Error(Payload.size(), "LZMA payload of " + HexText(Payload.size()) +
                                     " bytes ends inside its 13-byte header");
  }
  ByteReader Header(Payload);
  const uint64_t Stated = Header.U64(A::UncompressedSize);
  if (Stated == LzmaSizeNotStated) {
    return Error(A::UncompressedSize,
                 "the LZMA header states no uncompressed size (all ones, as xz --format=lzma "
                 "leaves it); firmware sizes its output by that field");
  }
  if (Stated > Limits.MaxDecodedSize) {
    return Error(A::UncompressedSize, "the LZMA header states " + HexText(Stated) +
                                          " decompressed bytes, more than the " +
                                          HexText(Limits.MaxDecodedSize) + " allowed");
  }
  DecoderStream Decoder;
  lzma_stream& Stream = Decoder.Stream;
  // A cap of 0 means no memory at all to liblzma's callers, never "no limit".
  if (lzma_alone_decoder(&Stream, Limits.MaxDecoderMemory == 0 ? 1 : Limits.MaxDecoderMemory) !=
      LZMA_OK) {
    return Error(0, "liblzma cannot start an LZMA decoder");
  }
  // One byte more than stated, so that the decoder always has room to go on: it stops at the
  // stated size by itself, and an empty output would stop it before it checks the stream's end.
  std::vector<uint8_t> Out(Stated + 1);
  Stream.next_in = Payload.data();
  Stream.avail_in = Payload.size();
  Stream.next_out = Out.data();
  Stream.avail_out = Out.size();
  lzma_ret Status = LZMA_OK;
  // With the whole input and the whole output at hand a call ends the stream, or stops for want
  // of input (LZMA_OK, then LZMA_BUF_ERROR), or fails.
  for (int Calls = 0; Status == LZMA_OK && Calls < 2; ++Calls) {
    Status = lzma_code(&Stream, LZMA_FINISH);
  }
  const uint64_t Consumed = Payload.size() - Stream.avail_in;
  const uint64_t Produced = Out.size() - Stream.avail_out;
  switch (Status) {
  case LZMA_STREAM_END:
    if (Stream.avail_in != 0) {
      return Error(Consumed, "the LZMA stream goes on past its stated " + HexText(Stated) +
                                 " bytes: " + HexText(Stream.avail_in) + " bytes left over");
    }
    Out.resize(Stated);
    return Out;
  case LZMA_OK:
  case LZMA_BUF_ERROR:
    return Error(Payload.size(), "the LZMA stream ends after " + HexText(Produced) +
                                     " of its stated " + HexText(Stated) + " bytes");
  case LZMA_MEMLIMIT_ERROR:
    return Error(A::DictionarySize, "dictionary size " + HexText(Header.U32(A::DictionarySize)) +
                                        " needs " + HexText(lzma_memusage(&Stream)) +
                                        " bytes of decoder memory, more than the " +
                                        HexText(Limits.MaxDecoderMemory) + " allowed");
  case LZMA_FORMAT_ERROR:
  case LZMA_OPTIONS_ERROR:
    return Error(A::Properties, "not an LZMA header: properties " +
                                    HexText(Header.U8(A::Properties)) + ", dictionary size " +
                                    HexText(Header.U32(A::DictionarySize)));
  case LZMA_DATA_ERROR:
    if (Produced == Stated) {
      // The stream holds more than it states: an end mark or data where it should end.
      return Error(Consumed,
                   "the LZMA stream goes on past its stated " + HexText(Stated) + " bytes");
    }
    return Error(Consumed, "damaged LZMA data, or an end mark, after " + HexText(Produced) +
                               " of its stated " + HexText(Stated) + " bytes");
  default:
    return Error(Consumed, "liblzma failed (status " + std::to_string(int(Status)) + ")");
  }
}

} // namespace host
