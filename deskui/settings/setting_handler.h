#pragma once
// What a settings row is bound to. A switch row asks its SwitchHandler for
// an on/off value and toggles it; a value row steps its ValueHandler with
// LEFT and RIGHT and shows its text. A handler applies a change at once
// (slot, program global or device file); the settings file is written by
// the page when it closes, so saveValue has nothing to do in the handlers
// of the menu and reports success.

class SwitchHandler {
public:
    SwitchHandler() = default;
    virtual ~SwitchHandler() = default;
    SwitchHandler(const SwitchHandler &) = delete;
    SwitchHandler &operator=(const SwitchHandler &) = delete;

    virtual bool getValue() = 0;
    virtual void setValue(bool on) = 0;
    virtual bool saveValue() { return true; }
};

class ValueHandler {
public:
    ValueHandler() = default;
    virtual ~ValueHandler() = default;
    ValueHandler(const ValueHandler &) = delete;
    ValueHandler &operator=(const ValueHandler &) = delete;

    // 7 (LEFT) steps down, 8 (RIGHT) up; any other key changes nothing.
    virtual void changeValue(int key) = 0;
    virtual bool saveValue() { return true; }
    // The text the row shows; owned by the handler (or static) and valid
    // until the next call.
    virtual const char *getShowValue() = 0;
};
