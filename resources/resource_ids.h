#pragma once
// Resource ids shared by the .rc file and the code.
#define IDI_OSTVANE 1
#define IDB_ARTWORK 101
