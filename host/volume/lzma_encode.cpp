// LzmaCompress and LzmaCompressedSection: payloads in the form firmware LZMA decoders expect,
// the uncompressed size in the header and no end mark after the stream.
#include <lzma.h>

#include "host/support/byte_reader.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/lzma_format.h"
#include "host/volume/volume_writer.h"

namespace host {
namespace {

struct EncoderStream {
  lzma_stream Stream = LZMA_STREAM_INIT;
  ~EncoderStream() { lzma_end(&Stream); }
};

} // namespace

Result<std::vector<uint8_t>> LzmaCompress(std::span<const uint8_t> Data) {
  namespace A = LzmaAloneHeader;
  lzma_options_lzma Options;
  if (lzma_lzma_preset(&Options, 6) != 0) {
    return Error{"liblzma has no preset 6"};
  }
  // A dictionary no larger than the data (in liblzma's 4 KiB steps upward) compresses as well
  // and costs the encoder and every decoder less memory.
  uint32_t Dictionary = LZMA_DICT_SIZE_MIN;
  while (Dictionary < Options.dict_size && Dictionary < Data.size()) {
    Dictionary *= 2;
  }
  Options.dict_size = Dictionary;
  // LZMA1EXT without LZMA_LZMA1EXT_ALLOW_EOPM: the stream ends without an end mark.
  Options.ext_flags = 0;
  Options.ext_size_low = 0;
  Options.ext_size_high = 0;
  const lzma_filter Filters[2] = {{LZMA_FILTER_LZMA1EXT, &Options}, {LZMA_VLI_UNKNOWN, nullptr}};
  EncoderStream Encoder;
  lzma_stream& Stream = Encoder.Stream;
  if (lzma_raw_encoder(&Stream, Filters) != LZMA_OK) {
    return Error{"liblzma cannot start an LZMA encoder"};
  }
  std::vector<uint8_t> Out(A::Size);
  ByteWriter Header(Out);
  Header.PutU8(A::Properties, uint8_t((Options.pb * 5 + Options.lp) * 9 + Options.lc));
  Header.PutU32(A::DictionarySize, Options.dict_size);
  Header.PutU64(A::UncompressedSize, Data.size());
  Stream.next_in = Data.data();
  Stream.avail_in = Data.size();
  lzma_ret Status = LZMA_OK;
  while (Status == LZMA_OK) {
    size_t Used = Out.size();
    Out.resize(Used + Data.size() / 2 + 4096);
    Stream.next_out = Out.data() + Used;
    Stream.avail_out = Out.size() - Used;
    Status = lzma_code(&Stream, LZMA_FINISH);
    Out.resize(Out.size() - Stream.avail_out);
  }
  if (Status != LZMA_STREAM_END) {
    return Error{"liblzma failed to compress (status " + std::to_string(int(Status)) + ")"};
  }
  return Out;
}

Result<std::vector<uint8_t>> LzmaCompressedSection(std::span<const uint8_t> InnerSections) {
  Result<std::vector<uint8_t>> Payload = LzmaCompress(InnerSections);
  if (!Payload) {
    return Payload.Failure();
  }
  return BuildSectionStream(
      {SectionLayout::ProcessingRequired(LzmaSectionGuid, std::move(Payload).Value())});
}

} // namespace host
