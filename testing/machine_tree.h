// A machine as a folder for the machine library's tests: /sys shaped as the kernel lays it out
// (devices under /sys/devices, /sys/class and /sys/dev links to them, relative as the kernel
// makes them), disks under /dev as image files that sfdisk partitions, and /proc/self/mountinfo
// lines for the mounts a test names.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/sfdisk_image.h"
#include "testing/test_files.h"

namespace machine_tree {

namespace fs = std::filesystem;

class MachineTree {
public:
  // In a fresh temporary folder, removed with the tree.
  MachineTree() { Folder.emplace("machine"); }
  // In Existing, an empty folder that is kept.
  explicit MachineTree(fs::path Existing) : Kept(std::move(Existing)) {}

  const fs::path& Root() const { return Folder ? Folder->Path() : Kept; }
  fs::path At(const std::string& Path) const { return Root() / fs::path(Path).relative_path(); }

  void MakeFolder(const std::string& Path) const { fs::create_directories(At(Path)); }
  void Write(const std::string& Path, const std::string& Text) const {
    MakeFolder(fs::path(Path).parent_path().string());
    std::ofstream(At(Path), std::ios::trunc) << Text;
  }
  // Link -> Target, both paths on the machine, the link relative as sysfs writes its own.
  void Link(const std::string& Link, const std::string& Target) const {
    MakeFolder(fs::path(Link).parent_path().string());
    fs::create_symlink(fs::path(Target).lexically_relative(fs::path(Link).parent_path()), At(Link));
  }

  // pciDDDD:BB, with an ACPI firmware node holding hid and, when given, uid.
  void HostBridge(const std::string& Name, std::optional<unsigned> Uid) const {
    MakeFolder("/sys/devices/" + Name);
    if (!Uid) {
      return;
    }
    const std::string Node = "/sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:" + Name.substr(8);
    Write(Node + "/hid", "PNP0A08\n");
    Write(Node + "/uid", std::to_string(*Uid) + "\n");
    Link("/sys/devices/" + Name + "/firmware_node", Node);
  }

  // A block device folder with its dev file and its /sys/class/block and /sys/dev/block links.
  void BlockDevice(const std::string& Folder, unsigned Major, unsigned Minor) const {
    const std::string Name = fs::path(Folder).filename().string();
    Write(Folder + "/dev", std::to_string(Major) + ":" + std::to_string(Minor) + "\n");
    Link("/sys/class/block/" + Name, Folder);
    Link("/sys/dev/block/" + std::to_string(Major) + ":" + std::to_string(Minor), Folder);
  }

  // A whole disk at Folder (ending in its name), its image /dev/NAME partitioned by sfdisk with
  // Script, and a partition folder for each partition sfdisk made (minors from Minor + 1).
  // Returns sfdisk's complaint, or empty.
  std::string Disk(const std::string& Folder, const std::string& Script, unsigned Major,
                   unsigned Minor, uint64_t Bytes = 4 << 20) const {
    const std::string Name = fs::path(Folder).filename().string();
    BlockDevice(Folder, Major, Minor);
    Write(Folder + "/queue/logical_block_size", "512\n");
    Write("/dev/" + Name, "");
    fs::resize_file(At("/dev/" + Name), Bytes);
    const std::string Sfdisk = sfdisk_image::SfdiskProgram();
    if (Sfdisk.empty()) {
      return "sfdisk is not installed";
    }
    if (std::string Failure =
            sfdisk_image::Partition(Sfdisk, At("/dev/" + Name).string(), Script, Root());
        !Failure.empty()) {
      return Failure;
    }
    nlohmann::json Table = sfdisk_image::Describe(Sfdisk, At("/dev/" + Name).string());
    if (Table.is_null()) {
      return "sfdisk --json failed";
    }
    const bool Digit = std::isdigit(static_cast<unsigned char>(Name.back())) != 0;
    for (const nlohmann::json& Entry : Table["partitiontable"]["partitions"]) {
      const uint32_t Number = sfdisk_image::NodeNumber(Entry["node"].get<std::string>());
      const std::string Part = Folder + "/" + Name + (Digit ? "p" : "") + std::to_string(Number);
      BlockDevice(Part, Major, Minor + Number);
      Write(Part + "/partition", std::to_string(Number) + "\n");
      Write(Part + "/start", std::to_string(Entry["start"].get<uint64_t>()) + "\n");
      Write(Part + "/size", std::to_string(Entry["size"].get<uint64_t>()) + "\n");
    }
    return "";
  }

  // A mountinfo line for a mount of MAJOR:MINOR (Root within its file system) on MountPoint,
  // which is made; MountPoint and Root as the kernel escapes them (\040 for a space).
  void Mount(const std::string& MountPoint, unsigned Major, unsigned Minor,
             const std::string& Type = "vfat", const std::string& Root = "/") {
    MakeFolder(Unescaped(MountPoint));
    Mountinfo += std::to_string(30 + Mounts) + " 1 " + std::to_string(Major) + ":" +
                 std::to_string(Minor) + " " + Root + " " + MountPoint +
                 " rw,relatime shared:1 - " + Type + " /dev/x rw\n";
    ++Mounts;
    Write("/proc/self/mountinfo", Mountinfo);
  }

private:
  static std::string Unescaped(std::string Text) {
    for (size_t At; (At = Text.find("\\040")) != std::string::npos;) {
      Text.replace(At, 4, " ");
    }
    return Text;
  }

  std::optional<testing_files::TemporaryFolder> Folder;
  fs::path Kept;
  std::string Mountinfo = "22 1 0:21 / / rw - tmpfs rootfs rw\n";
  int Mounts = 0;
};

} // namespace machine_tree
