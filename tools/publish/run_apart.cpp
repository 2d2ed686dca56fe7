#include "tools/publish/run_apart.h"

#include <fmt/format.h>

#include <signal.h>

#include "host/support/byte_reader.h"
#include "host/support/child_run.h"
#include "host/support/guid.h"
#include "tools/publish/run_record_wire.h"

namespace publish {
namespace {

// A record holds the table and the sections read, each at most an input file.
constexpr uint64_t MaxRecordBytes = 4 * host::DefaultMaxImageFileSize;

// The image running when a note was made: where it lies, and which driver it is ("" for --image).
struct RunningImage {
  uint64_t Base = 0;
  uint64_t Size = 0;
  std::string Driver;
};

std::vector<uint8_t> EncodeNote(const RunningImage& Image) {
  std::vector<uint8_t> Note(16 + Image.Driver.size());
  host::ByteWriter Out(Note);
  Out.PutU64(0, Image.Base);
  Out.PutU64(8, Image.Size);
  std::copy(Image.Driver.begin(), Image.Driver.end(), Note.begin() + 16);
  return Note;
}

std::optional<RunningImage> DecodeNote(std::span<const uint8_t> Note) {
  host::ByteReader In(Note);
  RunningImage Image{In.U64(0), In.U64(8), {}};
  if (In.Failed()) {
    return std::nullopt;
  }
  Image.Driver.assign(Note.begin() + 16, Note.end());
  return Image;
}

std::string DriverText(const host::DispatchedDriver& Driver) {
  return fmt::format("{}{} (run {})", host::GuidText(Driver.File),
                     Driver.Name.empty() ? std::string() : " \"" + Driver.Name + "\"",
                     Driver.Order);
}

std::string FaultText(const host::ChildFault& Fault, const RunningImage& Image) {
  std::string Where = Fault.Instruction >= Image.Base && Fault.Instruction - Image.Base < Image.Size
                          ? fmt::format("at image offset 0x{:X}", Fault.Instruction - Image.Base)
                          : fmt::format("at 0x{:016X}, outside the image", Fault.Instruction);
  std::string Address = Fault.Signal == SIGSEGV || Fault.Signal == SIGBUS
                            ? fmt::format(", address 0x{:016X}", Fault.Address)
                            : std::string();
  return fmt::format("the image faulted: {} {}{}", host::SignalName(Fault.Signal), Where, Address);
}

// How a child that came back without a record ended, as the report's result line says it.
std::string EndedText(const host::ChildEnd& End, const std::optional<RunningImage>& Image,
                      bool Dispatch, std::chrono::seconds Timeout) {
  std::string Driver = Image && !Image->Driver.empty() ? Image->Driver + ": " : std::string();
  switch (End.Ending) {
  case host::ChildEnding::TimedOut:
    return fmt::format("{}the image did not return within {} s (--timeout); its process was "
                       "killed",
                       Driver, Timeout.count());
  case host::ChildEnding::Signalled: {
    std::string Fault = End.Fault && Image
                            ? FaultText(*End.Fault, *Image)
                            : fmt::format("the image faulted: {}, at no address known",
                                          host::SignalName(End.Signal));
    return fmt::format("{} entry point did not return: {}{}; the process that ran it ended "
                       "there, with no record of the run",
                       Dispatch ? "a driver's" : "the image's", Driver, Fault);
  }
  case host::ChildEnding::Exited:
  case host::ChildEnding::Finished:
    break;
  }
  return fmt::format("{}the process that ran the image exited with status {} and no record of "
                     "the run",
                     Driver, End.ExitStatus);
}

} // namespace

host::Result<ApartRun> RunApart(const RunOptions& Options, std::chrono::seconds Timeout) {
  std::optional<RunningImage> Image;
  if (Options.Image != nullptr) {
    Image =
        RunningImage{reinterpret_cast<uint64_t>(Options.Image->Base()), Options.Image->Size(), {}};
  }
  auto Work = [&Options](host::ChildChannel& Channel) {
    auto BeforeRun = [&Channel](const host::DispatchedDriver& Driver,
                                const host::LoadedImage& Loaded) {
      Channel.Note(EncodeNote(RunningImage{reinterpret_cast<uint64_t>(Loaded.Base()), Loaded.Size(),
                                           DriverText(Driver)}));
    };
    return EncodeRunRecord(RunDriver(Options, BeforeRun));
  };
  auto End = host::RunInChild(Work, Timeout, MaxRecordBytes);
  if (!End) {
    return End.Failure();
  }
  if (!End->LastNote.empty()) {
    Image = DecodeNote(End->LastNote);
  }
  ApartRun Run;
  if (End->Ending != host::ChildEnding::Finished) {
    Run.Ended = EndedText(*End, Image, Options.Dispatch, Timeout);
    return Run;
  }
  auto Record = DecodeRunRecord(End->Result);
  if (!Record) {
    return host::Error("the run's record from its process: offset " +
                       std::to_string(Record.Failure().Offset.value_or(0)) + ": " +
                       Record.Message());
  }
  Run.Record = std::move(Record).Value();
  return Run;
}

} // namespace publish
