// One GGGT region with DWord placeholders, as a table built for the driver has it.
DefinitionBlock ("", "SSDT", 2, "PRCSSD", "ONEREGN", 0x00000001)
{
    OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0xAA55AA55)
    Field (GGGT, ByteAcc, NoLock, Preserve)
    {
        SIGN,   32,
        PSIG,   32
    }
    Name (GNAM, "GGGT")
}
