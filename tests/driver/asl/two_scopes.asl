// Two GGGT regions in different scopes, the second with a word-sized length, and GGGT in a
// string and a Field that must stay as they are.
DefinitionBlock ("", "SSDT", 2, "PRCSSD", "TWOSCOPE", 0x00000001)
{
    Scope (\_SB)
    {
        OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0xAA55AA55)
        Field (GGGT, ByteAcc, NoLock, Preserve)
        {
            SIGN,   32
        }
        Device (PINF)
        {
            Name (_HID, "PRCS0001")
            OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0x1234)
            Field (GGGT, ByteAcc, NoLock, Preserve)
            {
                Offset (8),
                TPCR,   8
            }
            Name (TEXT, "GGGT")
        }
    }
}
