// Field layouts of the media (type 0x04) and BBS (BIOS boot, type 0x05) nodes,
// UEFI 2.10, 10.3.5 and 10.3.6. Length is the node's size without its tail, the smallest node
// of the kind.
#pragma once

#include "devicepath/model/node_field.h"

namespace HardDriveNode {
constexpr U32Field PartitionNumber{4};
constexpr U64Field PartitionStart{8};
constexpr U64Field PartitionSize{16};
constexpr BytesField Signature{24, 16};
constexpr U8Field PartitionFormat{40};
constexpr U8Field SignatureType{41};
constexpr uint16_t Length = 42;
static_assert(PartitionNumber.End() == PartitionStart.Offset);
static_assert(PartitionStart.End() == PartitionSize.Offset);
static_assert(PartitionSize.End() == Signature.Offset && Signature.End() == PartitionFormat.Offset);
static_assert(PartitionFormat.End() == SignatureType.Offset && SignatureType.End() == Length);
} // namespace HardDriveNode

namespace CdromNode {
constexpr U32Field BootEntry{4};
constexpr U64Field PartitionStart{8};
constexpr U64Field PartitionSize{16};
constexpr uint16_t Length = 24;
static_assert(BootEntry.End() == PartitionStart.Offset);
static_assert(PartitionStart.End() == PartitionSize.Offset && PartitionSize.End() == Length);
} // namespace CdromNode

// PathName: UCS-2 text ending in a 0 character, to the end of the node.
namespace FilePathNode {
constexpr TailField PathName{4};
constexpr uint16_t Length = 4;
} // namespace FilePathNode

namespace MediaProtocolNode {
constexpr GuidField ProtocolGuid{4};
constexpr uint16_t Length = 20;
static_assert(ProtocolGuid.End() == Length);
} // namespace MediaProtocolNode

namespace FvFileNode {
constexpr GuidField FvFileName{4};
constexpr uint16_t Length = 20;
static_assert(FvFileName.End() == Length);
} // namespace FvFileNode

namespace FvNode {
constexpr GuidField FvName{4};
constexpr uint16_t Length = 20;
static_assert(FvName.End() == Length);
} // namespace FvNode

namespace OffsetNode {
constexpr U32Field Reserved{4};
constexpr U64Field StartingOffset{8};
constexpr U64Field EndingOffset{16};
constexpr uint16_t Length = 24;
static_assert(Reserved.End() == StartingOffset.Offset);
static_assert(StartingOffset.End() == EndingOffset.Offset && EndingOffset.End() == Length);
} // namespace OffsetNode

// StartingAddr and EndingAddr are two 32-bit words each, low word first: one little-endian
// 64-bit value.
namespace RamDiskNode {
constexpr U64Field StartingAddr{4};
constexpr U64Field EndingAddr{12};
constexpr GuidField TypeGuid{20};
constexpr U16Field Instance{36};
constexpr uint16_t Length = 38;
static_assert(StartingAddr.End() == EndingAddr.Offset && EndingAddr.End() == TypeGuid.Offset);
static_assert(TypeGuid.End() == Instance.Offset && Instance.End() == Length);
} // namespace RamDiskNode

// Description: 8-bit text ending in a 0 byte, to the end of the node.
namespace BbsNode {
constexpr U16Field DeviceType{4};
constexpr U16Field StatusFlag{6};
constexpr TailField Description{8};
constexpr uint16_t Length = 8;
static_assert(DeviceType.End() == StatusFlag.Offset && StatusFlag.End() == Length);
static_assert(Description.Offset == Length);
} // namespace BbsNode
