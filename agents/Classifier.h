#pragma once
#include "agentvalues/Classifier.h"
