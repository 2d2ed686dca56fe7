// DecodeLzmaPayload: one ".lzma" payload through liblzma's "alone" decoder, with the size the
// header states as the one the stream must deliver.
#include <lzma.h>

#include <memory>
#include <new>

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

Result<SharedBytes> DecodeLzmaPayload(std::span<const uint8_t> Payload, const LzmaLimits& Limits) {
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
  // The output is taken at the stated size, uninitialized, so that a stated size costs memory
  // only once the stream fills it; one byte more than stated, so that the decoder always has room
  // to go on: it stops at the stated size by itself, and with no room it would stop before it
  // checks the stream's end.
  const uint64_t Room = Stated + 1;
  std::unique_ptr<uint8_t[]> Out(new (std::nothrow) uint8_t[Room]);
  if (!Out) {
    return Error(A::UncompressedSize, "the LZMA header states " + HexText(Stated) +
                                          " decompressed bytes, more than this machine can hold");
  }
  Stream.next_in = Payload.data();
  Stream.avail_in = Payload.size();
  Stream.next_out = Out.get();
  Stream.avail_out = Room;
  lzma_ret Status = LZMA_OK;
  // LZMA_OK: the input is used up (the next call says LZMA_BUF_ERROR), or the output is full,
  // which only a stream past its stated size fills.
  do {
    Status = lzma_code(&Stream, LZMA_FINISH);
  } while (Status == LZMA_OK && Stream.avail_out != 0);
  const uint64_t Consumed = Payload.size() - Stream.avail_in;
  const uint64_t Produced = Room - Stream.avail_out;
  if (Status == LZMA_OK && Stream.avail_out == 0) {
    Status = LZMA_DATA_ERROR; // more than the stated size, which liblzma does not let through
  }
  switch (Status) {
  case LZMA_STREAM_END:
    if (Stream.avail_in != 0) {
      return Error(Consumed, "the LZMA stream goes on past its stated " + HexText(Stated) +
                                 " bytes: " + HexText(Stream.avail_in) + " bytes left over");
    }
    return SharedBytes(std::move(Out), Stated);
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
