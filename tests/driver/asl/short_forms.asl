// Encodings the driver must not rewrite: a small offset that iasl writes with BytePrefix, and
// a byte-sized length; then one region the driver can patch.
DefinitionBlock ("", "SSDT", 2, "PRCSSD", "SHORTFRM", 0x00000001)
{
    Scope (\_SB)
    {
        Device (DEV0)
        {
            Name (_HID, "PRCS0002")
            OperationRegion (GGGT, SystemMemory, 0x10, 0xAA55AA55)
        }
        Device (DEV1)
        {
            Name (_HID, "PRCS0003")
            OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0x10)
        }
        Device (DEV2)
        {
            Name (_HID, "PRCS0004")
            OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0xAA55AA55)
        }
    }
}
