// The JSON form of a driver run (run_json.h), from the same record as the text report.
#include "tools/publish/run_json.h"

#include "base/uefi/acpi_table_format.h"
#include "driver/ssdt_table.h"
#include "host/support/guid.h"
#include "tools/publish/status_names.h"
#include "tools/publish/table_report.h"

namespace publish {
namespace {

json OrNull(const std::optional<uint64_t>& Value) {
  return Value ? json(*Value) : json(nullptr);
}

json TextOrNull(const std::string& Text) {
  return Text.empty() ? json(nullptr) : json(Text);
}

json Volumes(const RunOptions& Options) {
  json List = json::array();
  for (const host::ParsedVolume& Volume : Options.Volumes) {
    List.push_back({{"name", Volume.DisplayName},
                    {"fvLength", Volume.FvLength},
                    {"files", Volume.Files.size()},
                    {"holdsTableFile", Volume.FindFile(SsdtFileGuid) != nullptr}});
  }
  return List;
}

json Table(const RunOptions& Options, const SectionRead* Section) {
  if (Section == nullptr) {
    return nullptr;
  }
  return {{"volume", Section->Volume < Options.Volumes.size()
                         ? json(Options.Volumes[Section->Volume].DisplayName)
                         : json(nullptr)},
          {"rawSection", Section->Instance},
          {"imageOffset", OrNull(Section->ImageOffset)},
          {"decodedPlace", TextOrNull(Section->DecodedPlace)},
          {"bytes", Section->Data.size()},
          {"header", DescribeHeader(Section->Data)}};
}

json Processor(const RunOptions& Options, const ProcessorSummary& Cpu) {
  return {{"vendor", Cpu.Vendor},
          {"emulated", Options.Cpu == host::ProcessorModel::Host
                           ? json(nullptr)
                           : json(host::EmulatedProcessorOf(Options.Cpu).Name)},
          {"maxBasicLeaf", Cpu.MaxBasicLeaf},
          {"msr194", Cpu.Msr194},
          {"msr194Read", Cpu.Msr194Read}};
}

json Area(const RunRecord& Record) {
  if (!Record.Area) {
    return nullptr;
  }
  json Fields = json::object();
  for (const auto& [Name, Value] : DescribeArea(Record.Area->Bytes)) {
    Fields[Name] = Value;
  }
  return {{"address", Record.Area->Address},
          {"blockSize", Record.Area->BlockSize},
          {"pages", Record.Area->Pages},
          {"fields", Fields}};
}

json Regions(const RunRecord& Record, const SectionRead* Section) {
  json List = json::array();
  if (Section == nullptr) {
    return List;
  }
  const std::vector<uint8_t> None;
  for (const RegionFinding& Region :
       FindProcessorRegions(Section->Data, Record.Install ? Record.Install->Table : None)) {
    const bool Unpatched = !Record.Area && Region.Fate != RegionFate::LeftAlone;
    List.push_back({{"tableOffset", Region.TermOffset},
                    {"fate", Unpatched ? "not patched" : FateName(Region.Fate)},
                    {"offset", OrNull(Region.NewOffset.Value)},
                    {"length", OrNull(Region.NewLength.Value)}});
  }
  return List;
}

json Checksum(const RunRecord& Record, const SectionRead* Section) {
  if (Section == nullptr || Section->Data.size() <= AcpiTableHeader::Checksum) {
    return nullptr;
  }
  const bool Installed = Record.Install && Record.Install->Table.size() > AcpiTableHeader::Checksum;
  return {
      {"before", Section->Data[AcpiTableHeader::Checksum]},
      {"after", Installed ? json(Record.Install->Table[AcpiTableHeader::Checksum]) : json(nullptr)},
      {"installedSumsToZero",
       Installed ? json(TableSum(Record.Install->Table) == 0) : json(nullptr)}};
}

json Install(const RunRecord& Record) {
  if (!Record.Install) {
    return nullptr;
  }
  return {{"status", StatusSymbol(Record.Install->Status)},
          {"bytes", Record.Install->SizePassed},
          {"key", EFI_ERROR(Record.Install->Status) ? json(nullptr) : json(Record.Install->Key)}};
}

json Injected(const RunRecord& Record) {
  json List = json::array();
  for (const host::FiredFailure& Fired : Record.Injected) {
    List.push_back({{"operation", host::RowOf(Fired.Operation).Name},
                    {"call", Fired.Call},
                    {"status", StatusSymbol(Fired.Status)},
                    {"next", Fired.Next ? json(host::RowOf(*Fired.Next).Name) : json(nullptr)},
                    {"nextCall", Fired.Next ? json(Fired.NextCall) : json(nullptr)}});
  }
  return List;
}

json Drivers(const RunOptions& Options, const RunRecord& Record) {
  json List = json::array();
  for (const host::DispatchedDriver& Driver : Record.Dispatched) {
    const bool Returned = Driver.Ran && Driver.Run.Returned;
    List.push_back(
        {{"file", host::GuidText(Driver.File)},
         {"name", TextOrNull(Driver.Name)},
         {"volume", Driver.Volume < Options.Volumes.size()
                        ? json(Options.Volumes[Driver.Volume].DisplayName)
                        : json(nullptr)},
         {"dependencies", Driver.Dependencies},
         {"loadError", TextOrNull(Driver.LoadError)},
         {"order", Driver.Ran ? json(Driver.Order) : json(nullptr)},
         {"status", Returned ? json(StatusSymbol(Driver.Run.Status)) : json(nullptr)},
         {"fault", Driver.Ran && !Driver.Run.Returned ? json(Driver.Run.Error) : json(nullptr)}});
  }
  return List;
}

} // namespace

json DescribeRun(const std::string& Command, const std::string& Running, const RunOptions& Options,
                 const RunRecord* Record, const RunReport* Report, const std::string& Ended) {
  const SectionRead* Section = Record != nullptr ? Record->TableSection() : nullptr;
  const bool Faulted = Record != nullptr && !Record->ImageFault.empty();
  return {
      {"command", Command},
      {"running", Running},
      {"result", Report != nullptr ? Report->Result : Ended},
      {"status",
       Record != nullptr && !Faulted ? json(StatusSymbol(Record->Status)) : json(nullptr)},
      {"imageFault", Faulted ? json(Record->ImageFault) : json(nullptr)},
      {"warnings", Report != nullptr ? json(Report->Warnings) : json::array()},
      {"volumes", Volumes(Options)},
      {"table", Table(Options, Section)},
      {"processor", Record != nullptr ? Processor(Options, Record->Processor) : json(nullptr)},
      {"area", Record != nullptr ? Area(*Record) : json(nullptr)},
      {"regions", Record != nullptr ? Regions(*Record, Section) : json::array()},
      {"checksum", Record != nullptr ? Checksum(*Record, Section) : json(nullptr)},
      {"install", Record != nullptr ? Install(*Record) : json(nullptr)},
      {"injected", Record != nullptr ? Injected(*Record) : json::array()},
      {"drivers", Record != nullptr ? Drivers(Options, *Record) : json::array()},
  };
}

} // namespace publish
