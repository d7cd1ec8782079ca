// Plays one of the simulator's session scripts on the emulated headset, in real time, with the
// simulator's own player (common/player.h, in the WebAssembly): each frame the player says what
// the emulated devices should do (poses, buttons down and up, tracked hands), and this applies
// it to the emulator, so that it reaches the app as WebXR input, as a user's would; calls, picks,
// network changes and dumps the player does in the app directly. The timing (one step of input
// latency, frames that are not the script's) is the player's.
//
// Consecutive sessions play on as one script would: a session goes on from where the last one
// left the devices, and lets go of what it holds as it ends.
import type { Shell } from './main';
import { Button, fromAppFrame, type Hand } from './app_module';
import { testCalls, type AppTestCalls, type DeviceCommand, type PlayReport } from './app_test';
import { emulatedControls, type ControllerButton, type EmulatedControls } from './xr/setup';

export type { PlayReport };

let playing = false;

// The emulator's name of a virtual button on a hand's controller.
function buttonName(hand: Hand, mask: number): ControllerButton {
  if (mask === Button.trigger) return 'trigger';
  if (mask === Button.grip) return 'squeeze';
  if (mask === Button.one) return hand === 'right' ? 'a-button' : 'x-button';
  return hand === 'right' ? 'b-button' : 'y-button';
}

export function playSession(shell: Shell, session: string | object): Promise<PlayReport> {
  if (playing) return Promise.reject(new Error('a session is already playing'));
  const text = typeof session === 'string' ? session : JSON.stringify(session);
  const calls = testCalls(shell.app);
  const script = calls.session(text);
  if ('error' in script) return Promise.reject(new Error(script.error));
  const device = shell.xr.device;
  if (!device) return Promise.reject(new Error('sessions play on the emulated headset only'));
  playing = true;
  const run = async () => {
    await shell.xr.start();
    if (!shell.renderer.xr.isPresenting) throw new Error('the emulated session did not start');
    // A script that states the store's values starts the app anew on a store holding just them,
    // as the simulator does on a store of its own.
    // Its seed, if it names one, starts that app's random generator (the music's first track).
    if (script.prefs) {
      const why = shell.restart(script.prefs, script.seed ?? undefined);
      if (why) throw new Error(`the script's prefs could not be read: ${why}`);
    }
    // A script's room stands in for the headset's while it plays, as in the simulator; a script
    // without one measures in the room the headset reports.
    shell.roomFeed.suspend(script.room, shell.room);
    const why = calls.playBegin();
    if (why) throw new Error(why);
    return await play(shell, calls, emulatedControls(device));
  };
  return run().finally(() => { playing = false; });
}

function play(shell: Shell, calls: AppTestCalls, controls: EmulatedControls): Promise<PlayReport> {
  const apply = (commands: DeviceCommand[]) => {
    for (const c of commands) {
      if (c[0] === 'pose') {
        const w = fromAppFrame({ position: c[2], rotation: c[3] });
        const d = c[1];
        if (d === 'head') controls.setHeadPose(w.position, w.rotation);
        else if (d === 'left' || d === 'right') controls.setControllerPose(d, w.position, w.rotation);
        else controls.setHandPose(d === 'leftHand' ? 'left' : 'right', w.position, w.rotation);
      } else if (c[0] === 'button') {
        controls.setButton(c[1], buttonName(c[1], c[2]), c[3]);
      } else {
        controls.setHandTracking(c[1]);
      }
    }
  };
  return new Promise<PlayReport>((resolve, reject) => {
    let ended = false;
    const end = (fail?: unknown) => {
      ended = true;
      stop();
      calls.playStop();
      if (fail !== undefined) reject(fail);
    };
    const stop = shell.onFrame((phase, dt) => {
      if (ended) return;
      try {
        if (phase === 'before') {
          apply(calls.playBefore(dt));
        } else {
          const over = calls.playAfter();
          if (!over) return;
          end();
          apply(over.commands);
          resolve(over.report);
        }
      } catch (e) {
        end(e);
      }
    });
    shell.xr.onSessionEnd(() => {
      if (!ended) end(new Error(`the emulated session ended at ${calls.playTime().toFixed(3)} s of the script`));
    });
  });
}
