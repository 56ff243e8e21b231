// orvani_inputd: the two controller halves' stick frames, read from their
// serial ports, presented with their buttons as one virtual game pad.
#include "calibration_reader.h"
#include "daemon_loop.h"
#include "daemon_state.h"
#include "gpio_lines.h"
#include "half_reader.h"
#include "virtual_pad.h"

#include <cstdio>
#include <thread>

int main()
{
    // The messages go to whatever the start script made of standard output;
    // line by line, so a log shows them as they happen.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("ORVANI Input Daemon %s\n", __DATE__);

    gpio_prepare_lines();
    s_cal_l = pk_read_cal_config(STICK_CALIBRATION_LEFT_FILE);
    s_cal_r = pk_read_cal_config(STICK_CALIBRATION_RIGHT_FILE);
    // Without a pad the readers and the loop still run; nothing is delivered.
    orvani_setup_xpad(0);

    std::thread(orvani_poll_thread_left).detach();
    std::thread(orvani_poll_thread_right).detach();
    inputd_run_loop();
}
