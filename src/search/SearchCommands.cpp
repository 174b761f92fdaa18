#include "SearchCommands.h"
