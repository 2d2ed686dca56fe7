// Boot entries and the small variables around them, read from their files.
#include "host/bootvar/boot_entries.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "host/support/bounded_file_read.h"

namespace host {
namespace {

constexpr uint64_t AttributeWordSize = 4;

// Reads a small variable's file into a Variable (OrderVariable or NumberVariable): its name, file
// and attributes, then its data through Decode(Variable&, data); a file that cannot be read or
// split is the variable's FileError.
template <typename Variable, typename Decoder>
Variable ReadSmallVariable(const std::string& Name, const std::filesystem::path& File,
                           Decoder Decode) {
  Variable Read;
  Read.Name = Name;
  Read.File = File.string();
  // A folder's entry is read only as the regular file it is: never through a link, never
  // waiting on a FIFO.
  host::Result<std::vector<uint8_t>> Contents = ReadRegularFileUpTo(File, MaxVariableFileSize);
  if (!Contents) {
    Read.FileError = Contents.Failure();
    return Read;
  }
  host::Result<VariableFile> Split = SplitVariableFile(*Contents);
  if (!Split) {
    Read.FileError = Split.Failure();
    return Read;
  }
  Read.VariableAttributes = Split->Attributes;
  Decode(Read, Split->Data);
  return Read;
}

OrderVariable ReadOrderVariable(const std::string& Name, const std::filesystem::path& File) {
  return ReadSmallVariable<OrderVariable>(Name, File,
                                          [](OrderVariable& Read, std::span<const uint8_t> Data) {
                                            Read.Order = DecodeOptionOrder(Data);
                                          });
}

NumberVariable ReadNumberVariable(const std::string& Name, const std::filesystem::path& File) {
  return ReadSmallVariable<NumberVariable>(Name, File,
                                           [](NumberVariable& Read, std::span<const uint8_t> Data) {
                                             Read.Number = DecodeVariableNumber(Data);
                                           });
}

// Where each single-number variable of the listing goes.
std::optional<NumberVariable>* NumberSlot(BootListing* Listing, const std::string& Name) {
  return Name == BootVariableName::BootCurrent ? &Listing->BootCurrent
         : Name == BootVariableName::BootNext  ? &Listing->BootNext
         : Name == BootVariableName::Timeout   ? &Listing->Timeout
                                               : nullptr;
}

// Appends the entries of one kind: those Order names first, in its order, then the rest by
// number. Numbers that Order names twice or that have no file become notes.
void AppendInOrder(std::map<uint16_t, BootEntry>& Entries,
                   const std::optional<OrderVariable>& Order, LoadOptionKind Kind,
                   BootListing* Listing) {
  if (Order && !Order->FileError) {
    std::map<uint16_t, bool> Seen;
    for (uint16_t Number : Order->Order.Numbers) {
      std::string Name = LoadOptionVariableName({Kind, Number});
      if (Seen[Number]) {
        Listing->Notes.push_back(Order->Name + " names " + Name + " more than once");
        continue;
      }
      Seen[Number] = true;
      auto Found = Entries.find(Number);
      if (Found == Entries.end()) {
        Listing->Notes.push_back(Order->Name + " names " + Name + ", which has no variable");
        continue;
      }
      Found->second.InOrder = true;
      Listing->Entries.push_back(std::move(Found->second));
      Entries.erase(Found);
    }
  }
  for (auto& [Number, Entry] : Entries) {
    Listing->Entries.push_back(std::move(Entry));
  }
}

// One file as an entry: a folder's only as a regular file reached without a link (InFolder);
// a file the user named, as it is named.
BootEntry ReadEntryFile(const std::filesystem::path& File, bool Raw, bool InFolder) {
  BootEntry Entry;
  Entry.File = File.string();
  std::string FileName = File.filename().string();
  std::optional<VariableName> Split = SplitVariableFileName(FileName);
  Entry.Name = Split ? Split->Name : FileName;
  Entry.Number = ParseLoadOptionName(Entry.Name);
  Entry.Variable = !Raw;
  host::Result<std::vector<uint8_t>> Contents = InFolder
                                                    ? ReadRegularFileUpTo(File, MaxVariableFileSize)
                                                    : ReadFileUpTo(File, MaxVariableFileSize);
  if (!Contents) {
    Entry.FileError = Contents.Failure();
    return Entry;
  }
  std::span<const uint8_t> Data = *Contents;
  if (!Raw) {
    host::Result<VariableFile> Variable = SplitVariableFile(*Contents);
    if (!Variable) {
      Entry.FileError = Variable.Failure();
      return Entry;
    }
    Entry.VariableAttributes = Variable->Attributes;
    Entry.DataOffset = AttributeWordSize;
    Data = Variable->Data;
  }
  Entry.Decoded = DecodeLoadOption(Data);
  return Entry;
}

} // namespace

BootEntry ReadLoadOptionFile(const std::filesystem::path& File, bool Raw) {
  return ReadEntryFile(File, Raw, false);
}

host::Result<BootListing> ListBootEntries(const std::filesystem::path& Directory) {
  std::error_code Error;
  std::filesystem::file_status Status = std::filesystem::status(Directory, Error);
  if (Error || !std::filesystem::exists(Status)) {
    return host::Error(Directory.string() + ": no such directory" +
                       (Directory == DefaultVariableDirectory
                            ? " (this system was not started through UEFI, or efivarfs is not "
                              "mounted; name a copy of the variables with --dir)"
                            : ""));
  }
  if (!std::filesystem::is_directory(Status)) {
    return host::Error(Directory.string() + ": not a directory");
  }
  BootListing Listing;
  Listing.Directory = Directory.string();
  std::map<uint16_t, BootEntry> Boot;
  std::map<uint16_t, BootEntry> Driver;
  std::filesystem::directory_iterator Walk(Directory, Error);
  for (; !Error && Walk != std::filesystem::directory_iterator(); Walk.increment(Error)) {
    const std::filesystem::directory_entry& Item = *Walk;
    std::string FileName = Item.path().filename().string();
    std::optional<VariableName> Name = SplitVariableFileName(FileName);
    if (!Name || !IsGlobalVariableGuid(Name->Guid)) {
      continue;
    }
    if (Name->Name == "BootOrder" || Name->Name == "DriverOrder") {
      (Name->Name == "BootOrder" ? Listing.BootOrder : Listing.DriverOrder) =
          ReadOrderVariable(Name->Name, Item.path());
      continue;
    }
    if (std::optional<NumberVariable>* Slot = NumberSlot(&Listing, Name->Name)) {
      *Slot = ReadNumberVariable(Name->Name, Item.path());
      continue;
    }
    std::optional<LoadOptionName> Option = ParseLoadOptionName(Name->Name);
    if (!Option) {
      continue;
    }
    (Option->Kind == LoadOptionKind::Boot ? Boot : Driver)[Option->Number] =
        ReadEntryFile(Item.path(), false, true);
  }
  if (Error) {
    return host::Error(Directory.string() + ": cannot list: " + Error.message());
  }
  AppendInOrder(Boot, Listing.BootOrder, LoadOptionKind::Boot, &Listing);
  AppendInOrder(Driver, Listing.DriverOrder, LoadOptionKind::Driver, &Listing);
  return Listing;
}

} // namespace host
