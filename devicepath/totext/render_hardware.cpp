// Text of the hardware nodes other than the vendor node (UEFI 2.10, 10.3.2).
#include "devicepath/model/hardware_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

// Appends one "Keyword(values)" text per hardware node to the buffer the caller passes in. Each
// renderer first reads its fields through a NodeReader, then asks Failed() once, and writes only
// after that. This order matters: a failed read hands the whole node to AppendGenericNode before
// any text of the specific form has been added. The BOOLEAN parameters are unnamed because none of
// these forms depends on them.
void RenderPciNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t Function = Reader.Read(PciNode::Function);
  uint8_t Device = Reader.Read(PciNode::Device);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Pci(0x%x,0x%x)", Device, Function);
}

void RenderPcCardNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t FunctionNumber = Reader.Read(PcCardNode::FunctionNumber);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "PcCard(0x%x)", FunctionNumber);
}

void RenderMemoryMappedNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                            BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t MemoryType = Reader.Read(MemoryMappedNode::MemoryType);
  uint64_t StartAddress = Reader.Read(MemoryMappedNode::StartAddress);
  uint64_t EndAddress = Reader.Read(MemoryMappedNode::EndAddress);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // The two addresses are 64-bit and take %lx, while the 32-bit type takes %x; a change to a
  // field's width has to be matched in the format.
  AppendFormatted(Buffer, "MemoryMapped(0x%x,0x%lx,0x%lx)", MemoryType, StartAddress, EndAddress);
}

void RenderControllerNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                          BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t ControllerNumber = Reader.Read(ControllerNode::ControllerNumber);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Ctrl(0x%x)", ControllerNumber);
}

void RenderBmcNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t InterfaceType = Reader.Read(BmcNode::InterfaceType);
  uint64_t BaseAddress = Reader.Read(BmcNode::BaseAddress);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // The base address is written exactly as read, its lowest bit included, and the interface type
  // stays a number with no keyword.
  AppendFormatted(Buffer, "BMC(0x%x,0x%lx)", InterfaceType, BaseAddress);
}
