#include "QryBuilder2.h"
