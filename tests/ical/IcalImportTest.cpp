#include "IcalTestSupport.h"
