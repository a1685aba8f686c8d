/* data/app.so's read-only data in the order the app needs it: the dynamic symbols and the
   relocations (read at every load), then the constants, and after them the tables that only an
   exception being thrown reads (.gcc_except_table, then .eh_frame_hdr and .eh_frame), so that a
   start that throws nothing maps none of them. Added to the linker's own layout. */
SECTIONS
{
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
} INSERT AFTER .rodata;
