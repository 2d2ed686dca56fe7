// The nodes of a device path that this machine's objects give, built as bytes field by field
// (the layouts of devicepath/model), each with where its values came from, and joined into a
// whole path whose text the path-text library renders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/disk/disk_partition.h"
#include "host/support/result.h"

namespace machine {

// One value of a node: its field, its value as the node's text writes it, and where it was read
// ("/sys/devices/pci0000:00/firmware_node/uid", "GPT entry 1 of /dev/sda: unique partition
// GUID").
struct ValueSource {
  std::string Field;
  std::string Value;
  std::string Source;
};

struct PathNode {
  std::vector<uint8_t> Bytes;
  std::vector<ValueSource> Values;
};

struct MachinePath {
  std::vector<PathNode> Nodes;
  std::vector<std::string> NodeTexts; // of each node, in the full form
  std::vector<uint8_t> Bytes;         // the nodes and the end-of-path node
  std::string Text;                   // the full-form text of the path
};

// Nodes followed by the end-of-path node, and their texts. A host::Firmware must be alive: the
// path-text library takes its memory from its pool. Fails only for nodes no renderer accepts.
host::Result<MachinePath> JoinNodes(std::vector<PathNode> Nodes);

// PciRoot(Uid): the ACPI node of a PCI host bridge (PNP0A03), as firmware names every root
// bridge, PCI Express ones too.
PathNode MakePciRoot(uint32_t Uid, std::vector<ValueSource> Values);
PathNode MakePci(uint8_t Device, uint8_t Function, std::vector<ValueSource> Values);
// The EUI-64 as the namespace reports it, its first byte the highest of the 64-bit value.
PathNode MakeNvme(uint32_t NamespaceId, uint64_t Eui64, std::vector<ValueSource> Values);
PathNode MakeSata(uint16_t HbaPort, uint16_t MultiplierPort, uint16_t Lun,
                  std::vector<ValueSource> Values);
PathNode MakeScsi(uint16_t Target, uint16_t Lun, std::vector<ValueSource> Values);
PathNode MakeUsb(uint8_t ParentPort, uint8_t Interface, std::vector<ValueSource> Values);
PathNode MakeLogicalUnit(uint8_t Lun, std::vector<ValueSource> Values);
// eMMC(Slot) or SD(Slot).
PathNode MakeCardSlot(bool Emmc, uint8_t Slot, std::vector<ValueSource> Values);
PathNode MakeController(uint32_t Number, std::vector<ValueSource> Values);
PathNode MakeHardDrive(const host::DiskPartition& Partition, std::vector<ValueSource> Values);
// One file path node; Path in the firmware's form ("\EFI\debian\shimx64.efi"), UTF-8. Fails
// for a text that is not UTF-8 or too long for one node.
host::Result<PathNode> MakeFilePath(const std::string& Path, std::vector<ValueSource> Values);
PathNode MakeMac(const std::vector<uint8_t>& Address, uint8_t InterfaceType,
                 std::vector<ValueSource> Values);
// The nodes firmware writes after MAC() in a PXE entry: addresses left to DHCP (IPv4) or to
// the router (IPv6, prefix length 64).
PathNode MakeIpv4Dhcp(std::vector<ValueSource> Values);
PathNode MakeIpv6Auto(std::vector<ValueSource> Values);
// Fails for a URI too long for one node.
host::Result<PathNode> MakeUri(const std::string& Uri, std::vector<ValueSource> Values);

} // namespace machine
