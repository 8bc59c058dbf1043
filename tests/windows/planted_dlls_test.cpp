// A DLL planted beside the wizard (a download folder holds anything) under
// the name of one the wizard loads never runs.
#include "tests/windows/journey_fixture.h"

TEST_F(Journey, ADllPlantedBesideTheProgramNeverLoads) { WalkPastPlantedDlls(); }
