#include "FrmTotal.h"
