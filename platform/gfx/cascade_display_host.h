#pragma once
// What the screen needs of the application that owns it. The application
// object implements it and hands it to its CascadeDisplay when it makes it,
// so the screen and its windows reach the run loop and the application's
// state without knowing the application.

class RunLoop;

class CascadeDisplayHost {
  public:
    virtual ~CascadeDisplayHost() = default;

    // The framework thread's run loop: repaints are posted to it, and the
    // desktop window installs itself as its event source.
    virtual RunLoop& GetRunLoop() = 0;
    // The application holds the screen; any thread.
    virtual bool IsActive() const = 0;
    // Takes the screen back (a window being shown); nothing when held already.
    virtual void Activate() = 0;
    // Ends the run (the desktop window was closed); any thread.
    virtual void Terminate(int code) = 0;
    // The program's name, the desktop window's title.
    virtual const char* GetAppName() const = 0;
};
