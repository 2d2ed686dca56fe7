// Fields in declaration order: integers as 64-bit little-endian values, flags as one byte,
// byte strings and texts as a 64-bit length and the bytes, lists as a 64-bit count and the
// elements, an optional as a flag and, when set, the value.
#include "tools/publish/run_record_wire.h"

#include <cstring>
#include <string>

#include "host/support/byte_reader.h"

namespace publish {
namespace {

// Appends fields to Out with no tags, names or padding between them, so the order of the calls is
// the whole format and Reader must make the matching calls in the same order.
class Writer {
public:
  void U64(uint64_t Value) {
    for (int Index = 0; Index < 8; ++Index) {
      // Shifting picks the bytes lowest first whatever the host's own byte order: 0x0102 goes out
      // as 02 01 and six zero bytes.
      Out.push_back(static_cast<uint8_t>(Value >> (8 * Index)));
    }
  }
  void Flag(bool Value) { Out.push_back(Value ? 1 : 0); }
  void Bytes(std::span<const uint8_t> Data) {
    U64(Data.size());
    Out.insert(Out.end(), Data.begin(), Data.end());
  }
  void Text(const std::string& Value) {
    Bytes(std::span(reinterpret_cast<const uint8_t*>(Value.data()), Value.size()));
  }
  // Written without a length, unlike Bytes, because its size is fixed; the reader steps over
  // sizeof(EFI_GUID) bytes in turn.
  void Guid(const EFI_GUID& Value) {
    uint8_t Raw[sizeof(EFI_GUID)];
    host::ByteWriter(Raw).PutGuid(0, Value);
    Out.insert(Out.end(), Raw, Raw + sizeof Raw);
  }

  std::vector<uint8_t> Out;
};

// Reads in order; the first field that does not fit fails the reader and every later read
// gives 0 or nothing, so that no count read after a failure makes a loop long.
class Reader {
public:
  // Both members view the same bytes, which must outlive the reader: Bounded does the checked
  // reads and keeps the failure, while Data gives the total size that Offset is measured against.
  explicit Reader(std::span<const uint8_t> Data) : Data(Data), Bounded(Data) {}

  bool Failed() const { return Bounded.Failed(); }
  uint64_t At() const { return Offset; }
  bool AtEnd() const { return Offset == Data.size(); }

  // The bounded read is an argument, so it has run before Take looks at Failed; Offset therefore
  // stays where it was when the eight bytes are not there.
  uint64_t U64() { return Failed() ? 0 : Take(8, Bounded.U64(Offset)); }
  bool Flag() {
    uint8_t Value = Failed() ? 0 : Take(1, Bounded.U8(Offset));
    if (Value > 1) {
      Bounded.Require(Data.size() + 1, 1); // neither 0 nor 1: fails the reader
    }
    return Value == 1;
  }
  // The length comes from the input, so Offset moves past it only after Bounded has accepted the
  // span. The result is a copy and does not depend on the input afterwards.
  std::vector<uint8_t> Bytes() {
    uint64_t Length = U64();
    if (Failed()) {
      return {};
    }
    std::span<const uint8_t> Span = Bounded.Bytes(Offset, Length);
    if (!Failed()) {
      Offset += Length;
    }
    return {Span.begin(), Span.end()};
  }
  std::string Text() {
    std::vector<uint8_t> Raw = Bytes();
    return {Raw.begin(), Raw.end()};
  }
  EFI_GUID Guid() { return Failed() ? EFI_GUID{} : Take(sizeof(EFI_GUID), Bounded.Guid(Offset)); }
  // A count of elements each at least MinSize bytes: a count the rest cannot hold fails, so that
  // no count makes a list larger than its bytes.
  uint64_t Count(uint64_t MinSize) {
    uint64_t Value = U64();
    // Dividing what is left, rather than multiplying Value, keeps a huge count from wrapping
    // round. With 40 bytes left and a MinSize of 16, a count of 2 passes and 3 fails.
    if (Value > (Data.size() - Offset) / MinSize) {
      Bounded.Require(Data.size() + 1, 1);
      return 0;
    }
    return Value;
  }

private:
  template <typename T>
  T Take(uint64_t Size, T Value) {
    if (!Failed()) {
      Offset += Size;
    }
    return Value;
  }

  std::span<const uint8_t> Data;
  host::ByteReader Bounded;
  uint64_t Offset = 0;
};

// GetRun reads these four fields in the same order. With an empty Error they take 25 bytes, which
// is part of the smallest size DecodeRunRecord gives a dispatched driver.
void PutRun(Writer& Out, const host::ImageRun& Run) {
  Out.Flag(Run.Returned);
  Out.U64(Run.Status);
  Out.Text(Run.Error);
  Out.U64(Run.EmulatedMsrReads);
}

host::ImageRun GetRun(Reader& In) {
  host::ImageRun Run;
  Run.Returned = In.Flag();
  Run.Status = In.U64();
  Run.Error = In.Text();
  Run.EmulatedMsrReads = In.U64();
  return Run;
}

// The service names a record's allocations point at.
const char* ServiceNamed(const std::string& Name) {
  // Hands back the literal, which lasts as long as the program, and not a pointer into Name, which
  // the caller passes as a temporary string.
  for (const char* Service : {"AllocatePool", "AllocatePages"}) {
    if (Name == Service) {
      return Service;
    }
  }
  return nullptr;
}

} // namespace

// DecodeRunRecord mirrors this function field by field. A field added, removed or moved here needs
// the same change there, and a change inside a list element also changes the minimum size passed
// to Count.
std::vector<uint8_t> EncodeRunRecord(const RunRecord& Record) {
  Writer Out;
  Out.U64(Record.Status);
  Out.U64(Record.Probes.size());
  for (const FileProbe& Probe : Record.Probes) {
    Out.U64(Probe.Volume);
    Out.U64(Probe.Status);
  }
  Out.U64(Record.Sections.size());
  for (const SectionRead& Read : Record.Sections) {
    Out.U64(Read.Volume);
    Out.U64(Read.Instance);
    Out.U64(Read.Status);
    Out.Bytes(Read.Data);
    Out.Flag(Read.ImageOffset.has_value());
    // The number follows its flag even when unset, as 0, so the reader takes it in either case.
    // Install and Area below differ: a clear flag there has nothing after it.
    Out.U64(Read.ImageOffset.value_or(0));
    Out.Text(Read.DecodedPlace);
  }
  Out.U64(Record.AreaAllocations.size());
  for (const Allocation& Call : Record.AreaAllocations) {
    Out.Text(Call.Service);
    Out.U64(Call.Status);
    Out.U64(Call.Address);
    Out.Flag(Call.Released.has_value());
    Out.U64(Call.Released.value_or(0));
    Out.Flag(Call.ReleaseInjected);
  }
  Out.Flag(Record.Install.has_value());
  if (Record.Install) {
    Out.U64(Record.Install->Status);
    Out.U64(Record.Install->Key);
    Out.U64(Record.Install->SizePassed);
    Out.Bytes(Record.Install->Table);
  }
  Out.Flag(Record.Area.has_value());
  if (Record.Area) {
    Out.U64(Record.Area->Address);
    Out.Flag(Record.Area->Pages);
    Out.U64(Record.Area->BlockSize);
    Out.Bytes(Record.Area->Bytes);
  }
  Out.Text(Record.Processor.Vendor);
  Out.U64(Record.Processor.MaxBasicLeaf);
  Out.U64(Record.Processor.Msr194);
  Out.Flag(Record.Processor.Msr194Read);
  Out.Flag(Record.Processor.TopologyRead);
  Out.Text(Record.Leaks);
  Out.U64(Record.Problems.size());
  for (const std::string& Problem : Record.Problems) {
    Out.Text(Problem);
  }
  Out.U64(Record.UnrecordedCalls);
  Out.U64(Record.NvsBlocksKept);
  Out.Text(Record.ImageFault);
  Out.U64(Record.Dispatched.size());
  for (const host::DispatchedDriver& Driver : Record.Dispatched) {
    Out.U64(Driver.Volume);
    Out.Guid(Driver.File);
    Out.Text(Driver.Name);
    Out.Text(Driver.Dependencies);
    Out.Flag(Driver.Ran);
    PutRun(Out, Driver.Run);
    Out.Text(Driver.LoadError);
    Out.U64(Driver.Order);
  }
  // No count goes before these, since the decoder fills the elements a new RunRecord already has;
  // both sides must agree on how many there are.
  for (uint64_t Calls : Record.Calls) {
    Out.U64(Calls);
  }
  Out.U64(Record.Injected.size());
  for (const host::FiredFailure& Fired : Record.Injected) {
    Out.U64(static_cast<uint64_t>(Fired.Operation));
    Out.U64(Fired.Call);
    Out.U64(Fired.Status);
    Out.Flag(Fired.Next.has_value());
    Out.U64(Fired.Next ? static_cast<uint64_t>(*Fired.Next) : 0);
    Out.U64(Fired.NextCall);
  }
  // Out.Out is a member and not a local variable of its own, so without the move the whole buffer
  // would be copied.
  return std::move(Out.Out);
}

host::Result<RunRecord> DecodeRunRecord(std::span<const uint8_t> Bytes) {
  Reader In(Bytes);
  RunRecord Record;
  bool Known = true; // every name and enumeration value is one the tool has
  // A number out of range is replaced by 0 before the cast, so that no invalid enumeration value
  // is made, and Known remembers it so that the record is refused at the end.
  auto Operation = [&](uint64_t Value) {
    Known = Known && Value < host::FailableOperationCount;
    return static_cast<host::FailableOperation>(Value < host::FailableOperationCount ? Value : 0);
  };
  Record.Status = In.U64();
  for (uint64_t Count = In.Count(16); Count > 0; --Count) {
    FileProbe Probe{};
    Probe.Volume = In.U64();
    Probe.Status = In.U64();
    Record.Probes.push_back(Probe);
  }
  // The smallest section: three numbers (24 bytes), an empty Data (8), the flag (1), the offset
  // (8) and an empty DecodedPlace (8) make 49.
  for (uint64_t Count = In.Count(49); Count > 0; --Count) {
    SectionRead Read{};
    Read.Volume = In.U64();
    Read.Instance = In.U64();
    Read.Status = In.U64();
    Read.Data = In.Bytes();
    bool HasOffset = In.Flag();
    uint64_t Offset = In.U64();
    if (HasOffset) {
      Read.ImageOffset = Offset;
    }
    Read.DecodedPlace = In.Text();
    Record.Sections.push_back(std::move(Read));
  }
  // An empty service name (8), two numbers (16), a flag (1), the released status (8) and a last
  // flag (1) make 34.
  for (uint64_t Count = In.Count(34); Count > 0; --Count) {
    const char* Service = ServiceNamed(In.Text());
    Known = Known && Service != nullptr;
    Allocation Call{Service != nullptr ? Service : "AllocatePool", 0, 0, {}, false};
    Call.Status = In.U64();
    Call.Address = In.U64();
    bool HasRelease = In.Flag();
    uint64_t Released = In.U64();
    if (HasRelease) {
      Call.Released = Released;
    }
    Call.ReleaseInjected = In.Flag();
    Record.AreaAllocations.push_back(Call);
  }
  if (In.Flag()) {
    InstallCall Call{};
    Call.Status = In.U64();
    Call.Key = In.U64();
    Call.SizePassed = In.U64();
    Call.Table = In.Bytes();
    Record.Install = std::move(Call);
  }
  if (In.Flag()) {
    KeptArea Area{};
    Area.Address = In.U64();
    Area.Pages = In.Flag();
    Area.BlockSize = In.U64();
    std::vector<uint8_t> Bytes = In.Bytes();
    // The area's bytes have a fixed size, so a byte string of another length is not copied and
    // clears Known instead.
    Known = Known && Bytes.size() == Area.Bytes.size();
    if (Bytes.size() == Area.Bytes.size()) {
      std::memcpy(Area.Bytes.data(), Bytes.data(), Area.Bytes.size());
    }
    Record.Area = Area;
  }
  Record.Processor.Vendor = In.Text();
  Record.Processor.MaxBasicLeaf = static_cast<uint32_t>(In.U64());
  Record.Processor.Msr194 = In.U64();
  Record.Processor.Msr194Read = In.Flag();
  Record.Processor.TopologyRead = In.Flag();
  Record.Leaks = In.Text();
  for (uint64_t Count = In.Count(8); Count > 0; --Count) {
    Record.Problems.push_back(In.Text());
  }
  Record.UnrecordedCalls = In.U64();
  Record.NvsBlocksKept = In.U64();
  Record.ImageFault = In.Text();
  // The volume (8), the GUID (16), two empty texts (16), a flag (1), an empty run (25), an empty
  // error (8) and the order (8) make 82.
  for (uint64_t Count = In.Count(82); Count > 0; --Count) {
    host::DispatchedDriver Driver;
    Driver.Volume = In.U64();
    Driver.File = In.Guid();
    Driver.Name = In.Text();
    Driver.Dependencies = In.Text();
    Driver.Ran = In.Flag();
    Driver.Run = GetRun(In);
    Driver.LoadError = In.Text();
    Driver.Order = In.U64();
    Record.Dispatched.push_back(std::move(Driver));
  }
  for (uint64_t& Calls : Record.Calls) {
    Calls = In.U64();
  }
  // Five numbers of 8 bytes and one flag make 41; NextCall and the Next number are present even
  // when the flag is clear.
  for (uint64_t Count = In.Count(41); Count > 0; --Count) {
    host::FiredFailure Fired;
    Fired.Operation = Operation(In.U64());
    Fired.Call = In.U64();
    Fired.Status = In.U64();
    bool HasNext = In.Flag();
    host::FailableOperation Next = Operation(In.U64());
    if (HasNext) {
      Fired.Next = Next;
    }
    Fired.NextCall = In.U64();
    Record.Injected.push_back(Fired);
  }
  // One check at the end is enough because reads after a failure give zeros and empty lists. AtEnd
  // also refuses a record that decodes but has bytes left over.
  if (In.Failed() || !Known || !In.AtEnd()) {
    return host::Error(In.At(), "not a run record the tool wrote");
  }
  return Record;
}

} // namespace publish
