// Placeholder until the APEv2 reader lands: no APE tag is recognised.
#include "tags/tag_processor.h"

int TagProcessor::CheckForAPETags() { return CheckForID3V1Tags() ? 0 : 0; }
int TagProcessor::Read_APE_Tags() { return 0; }
unsigned long TagProcessor::WavPackGetDuration() { return 0; }
unsigned long TagProcessor::MPCGetDuration() { return 0; }
