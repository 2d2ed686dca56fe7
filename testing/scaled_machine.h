// A machine of any size for the command benchmarks: Disks NVMe disks, each an sfdisk-made GPT
// image of Partitions partitions (up to 15) with GUIDs made from the disk's and the partition's
// numbers, partition 1 of each mounted with a loader on it, and an efivarfs-like folder of Entries
// boot entries, entry I on partition I / Disks % Partitions + 1 of disk I % Disks, all in
// BootOrder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/load_option_writer.h"
#include "testing/machine_tree.h"

namespace scaled_machine {

namespace fs = std::filesystem;
using testing_writer::Bytes;

constexpr const char* LinuxType = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";
constexpr const char* GlobalVariables = "8be4df61-93ca-11d2-aa0d-00e098032b8c";
constexpr const char* Loader = "\\EFI\\scaled\\grubx64.efi";
constexpr uint64_t PartitionSectors = 2048;

struct Size {
  unsigned Disks = 4;
  unsigned Partitions = 8;
  unsigned Entries = 8;
};

// The unique GUID of partition Number (from 1) of disk Disk (from 0); Number 0 gives the disk's.
inline std::string Guid(unsigned Disk, unsigned Number) {
  char Text[40];
  std::snprintf(Text, sizeof Text, "5CA1ED%02X-%04X-4000-8000-%012X", Number & 0xFF, Disk & 0xFFFF,
                Disk * 256 + Number);
  return Text;
}

inline std::string DiskName(unsigned Disk) {
  return "nvme" + std::to_string(Disk) + "n1";
}
inline std::string PartitionDevice(unsigned Disk, unsigned Number) {
  return "/dev/" + DiskName(Disk) + "p" + std::to_string(Number);
}
inline uint64_t PartitionStart(unsigned Number) {
  return 2048 + (Number - 1) * PartitionSectors;
}

// Disk after disk, then the variable folder; sfdisk's complaint, or empty.
inline std::string BuildMachine(machine_tree::MachineTree& Tree, const Size& Of) {
  Tree.HostBridge("pci0000:00", 0);
  for (unsigned Disk = 0; Disk < Of.Disks; ++Disk) {
    char Function[16];
    std::snprintf(Function, sizeof Function, "0000:%02x:00.0", (Disk + 1) & 0xFF);
    const std::string Controller = "/sys/devices/pci0000:00/0000:00:01.0/" + std::string(Function) +
                                   "/nvme/nvme" + std::to_string(Disk);
    std::string Script = "label: gpt\nlabel-id: " + Guid(Disk, 0) + "\n";
    for (unsigned Number = 1; Number <= Of.Partitions; ++Number) {
      Script += "start=" + std::to_string(PartitionStart(Number)) +
                ", size=" + std::to_string(PartitionSectors) + ", type=" + LinuxType +
                ", uuid=" + Guid(Disk, Number) + "\n";
    }
    const unsigned Minor = Disk * 16;
    const uint64_t Bytes = (PartitionStart(Of.Partitions + 1) + 2048) * 512;
    if (std::string Failure =
            Tree.Disk(Controller + "/" + DiskName(Disk), Script, 259, Minor, Bytes);
        !Failure.empty()) {
      return Failure;
    }
    Tree.Write(Controller + "/" + DiskName(Disk) + "/nsid", "1\n");
    char Eui[32];
    std::snprintf(Eui, sizeof Eui, "5c a1 ed 00 00 00 %02x %02x\n", (Disk >> 8) & 0xFF,
                  Disk & 0xFF);
    Tree.Write(Controller + "/" + DiskName(Disk) + "/eui", Eui);
    const std::string MountPoint = "/mnt/disk" + std::to_string(Disk);
    Tree.Mount(MountPoint, 259, Minor + 1);
    Tree.Write(MountPoint + "/EFI/scaled/grubx64.efi", "MZ");
  }
  return "";
}

// HD(Number,GPT,guid,start,size)/Loader as the bytes of a device path.
inline Bytes EntryPath(unsigned Disk, unsigned Number) {
  Bytes Path = {4, 1, 42, 0};
  testing_writer::AppendLittleEndian(&Path, Number, 4);
  testing_writer::AppendLittleEndian(&Path, PartitionStart(Number), 8);
  testing_writer::AppendLittleEndian(&Path, PartitionSectors, 8);
  // The GUID's first three fields little-endian, the rest as written.
  const std::string Digits = Guid(Disk, Number);
  const Bytes Data =
      testing_writer::Hex(Digits.substr(0, 8) + Digits.substr(9, 4) + Digits.substr(14, 4) +
                          Digits.substr(19, 4) + Digits.substr(24, 12));
  for (int Index : {3, 2, 1, 0, 5, 4, 7, 6}) {
    Path.push_back(Data[Index]);
  }
  Path.insert(Path.end(), Data.begin() + 8, Data.end());
  Path.push_back(2); // GPT
  Path.push_back(2); // a GUID signature
  const std::u16string File = u"\\EFI\\scaled\\grubx64.efi";
  Path.push_back(4);
  Path.push_back(4);
  testing_writer::AppendLittleEndian(&Path, 4 + 2 * (File.size() + 1), 2);
  const Bytes Name = testing_writer::Ucs2(File);
  Path.insert(Path.end(), Name.begin(), Name.end());
  Path.insert(Path.end(), {0, 0, 0x7F, 0xFF, 4, 0});
  return Path;
}

inline void PutVariable(const fs::path& Folder, const std::string& Name, const Bytes& Data) {
  const Bytes File = testing_writer::WriteVariableFile(7, Data);
  std::ofstream(Folder / (Name + "-" + GlobalVariables), std::ios::binary)
      .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
}

// "Boot%04X" of entry Index.
inline std::string EntryName(unsigned Index) {
  char Name[16];
  std::snprintf(Name, sizeof Name, "Boot%04X", Index & 0xFFFF);
  return Name;
}

inline void WriteVariables(const fs::path& Folder, const Size& Of) {
  fs::create_directories(Folder);
  Bytes Order;
  for (unsigned Index = 0; Index < Of.Entries; ++Index) {
    const unsigned Disk = Index % Of.Disks, Number = Index / Of.Disks % Of.Partitions + 1;
    std::u16string Label = u"scaled ";
    for (char Digit : std::to_string(Index)) {
      Label += static_cast<char16_t>(Digit);
    }
    PutVariable(Folder, EntryName(Index),
                testing_writer::WriteLoadOption(1, Label, {EntryPath(Disk, Number)}, {}));
    testing_writer::AppendLittleEndian(&Order, Index, 2);
  }
  PutVariable(Folder, "BootOrder", Order);
  PutVariable(Folder, "BootCurrent", {0, 0});
}

} // namespace scaled_machine
