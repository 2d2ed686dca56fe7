/*
 * The example processor-information SSDT that ssdt-publish runs the driver on. The driver
 * points the GGGT region at its 256-byte ACPI NVS area: the offset and the length below are
 * placeholders that it overwrites. The offset must stay a 32-bit constant (DWordPrefix); a
 * smaller placeholder would be encoded in fewer bytes and left alone.
 */
DefinitionBlock ("", "SSDT", 2, "PRCSSD", "GGGTAREA", 0x00000001)
{
    Scope (\_SB)
    {
        OperationRegion (GGGT, SystemMemory, 0xFFFF0000, 0xAA55AA55)
        Field (GGGT, ByteAcc, NoLock, Preserve)
        {
            SIGN,   32,     // "GGGT"
            PSIG,   32,     // CPUID leaf 1 EAX: family, model, stepping
            TPCR,   8,      // threads per core
            CPPK,   8,      // cores per package
            Offset (11),
            M194,   8       // 1 when bits 17-19 of MSR 0x194 are set
        }

        Device (PINF)
        {
            Name (_HID, "PRCS0001")
            Name (_UID, 0x47)

            // The processor facts as one package: signature, threads, cores, flag.
            Method (FACT, 0, Serialized)
            {
                Return (Package (0x04) { PSIG, TPCR, CPPK, M194 })
            }

            Method (_STA, 0, NotSerialized)
            {
                If (LEqual (SIGN, 0x54474747))
                {
                    Return (0x0F)
                }
                Return (Zero)
            }
        }
    }
}
