/* The delay-load tables of the libraries made by delay_load.cmake, in a
   section of their own after the ordinary import tables. Each table is
   sorted by library and, within one, head first, then the functions, then
   the end; KEEP holds every entry against --gc-sections. */
SECTIONS
{
  .didat BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.didat$2))
    KEEP (SORT(*)(.didat$4))
    KEEP (SORT(*)(.didat$5))
    KEEP (SORT(*)(.didat$6))
    KEEP (SORT(*)(.didat$7))
  }
}
INSERT AFTER .idata;
