// Resource identifiers shared by nagiroo.rc and the code.
#pragma once

#define IDI_NAGIROO 1
#define IDS_NAGIROO 1
#define IDC_IMGCUR 2
