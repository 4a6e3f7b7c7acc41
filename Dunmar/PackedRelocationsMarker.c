/* The executable's table of pointer fix-ups is written packed (one word for up to 63 of them):
 * it is read in full at every start and stays resident, and packed it is some 300 KB smaller.
 * The C library takes a packed table only from a program that names its GLIBC_ABI_DT_RELR
 * version, which newer linkers add by themselves; this reference names it for the lld here.
 * The symbol is an absolute zero that nothing reads. */
extern const char dunmar_glibc_abi_dt_relr;
__asm__(".symver dunmar_glibc_abi_dt_relr, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
__attribute__((used)) const void* const dunmar_packed_relocations_marker = &dunmar_glibc_abi_dt_relr;
