// GGGT regions in other address spaces beside one in SystemMemory: only the SystemMemory one
// is pointed at the area.
DefinitionBlock ("", "SSDT", 2, "PRCSSD", "SPACES", 0x00000001)
{
    Scope (\_SB)
    {
        OperationRegion (GGGT, SystemIO, 0xFFFF0000, 0xAA55AA55)
        Field (GGGT, ByteAcc, NoLock, Preserve)
        {
            PORT,   8
        }
        Device (PINF)
        {
            Name (_HID, "PRCS0001")
            OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0xAA55AA55)
            Field (GGGT, ByteAcc, NoLock, Preserve)
            {
                SIGN,   32
            }
        }
        Device (PCFG)
        {
            Name (_HID, "PRCS0002")
            OperationRegion (GGGT, PCI_Config, 0xFFFF0000, 0xAA55AA55)
            Field (GGGT, ByteAcc, NoLock, Preserve)
            {
                VEND,   16
            }
        }
    }
}
